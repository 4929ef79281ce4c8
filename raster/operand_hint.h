// SPDX-License-Identifier: MIT
// On Windows, what the usage line follows after more than one operand.
#ifndef BITPLOT_RASTER_OPERAND_HINT_H
#define BITPLOT_RASTER_OPERAND_HINT_H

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

#endif
