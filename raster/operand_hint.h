// SPDX-License-Identifier: MIT
// What the usage line follows after more than one operand: on Windows,
// a line that says what likely made them several; elsewhere nothing.
#ifndef BITPLOT_RASTER_OPERAND_HINT_H
#define BITPLOT_RASTER_OPERAND_HINT_H

#if defined(_WIN32)
// Records the count operands that pbm_init left, for pm_explain_operands;
// the strings must stay valid for the run (the command line's do).
void pm_note_operands(int count, char** operands);

// After more than one operand, writes on standard error one line that
// says how many were given and what likely made them several: a wildcard
// that the start-up expanded, named as typed; or else, when the operands
// joined with blanks name an existing file, that name, to be quoted; or
// else the operands themselves, as many as fit a console line of 80
// columns. Writes nothing for fewer operands.
void pm_explain_operands();
#else
// Elsewhere the shell expands wildcards and keeps quoted names whole, so
// several operands were meant as such: there is nothing to explain.
inline void pm_note_operands(int, char**) {}
inline void pm_explain_operands() {}
#endif

#endif
