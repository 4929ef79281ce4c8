# SPDX-License-Identifier: MIT
# Makes the Windows archive: bitplot.exe, the licence, a README for Windows
# users, the Windows manual and the example image that the README's first
# command converts, the texts with the CRLF line ends
# Windows expects, and the program stripped of its symbols and debugging
# information. Every entry gets fixed permissions and the release's time,
# and zip stores no owner or extra times, so the bytes depend on the sources
# alone. Run with cmake -P and -D for each of SOURCE_DIR, BINARY_DIR, ZIP,
# STRIP, EPOCH (the release time, seconds since 1970) and ARCHIVE.
set(stage ${BINARY_DIR}/windows-zip)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})

file(READ ${SOURCE_DIR}/doc/bitplot-windows.txt manual)
file(READ ${SOURCE_DIR}/LICENSE licence)
file(READ ${SOURCE_DIR}/packaging/README-windows.txt readme)
foreach(text manual licence readme)
  string(REPLACE "\n" "\r\n" ${text} "${${text}}")
endforeach()
file(WRITE ${stage}/bitplot.txt "${manual}")
file(WRITE ${stage}/LICENSE.txt "${licence}")
file(WRITE ${stage}/README.txt "${readme}")
file(COPY ${BINARY_DIR}/bitplot.exe ${SOURCE_DIR}/examples/sun.pbm DESTINATION ${stage})
# strip writes the time into the header anew: SOURCE_DATE_EPOCH's, if set.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EPOCH}
          ${STRIP} --strip-all ${stage}/bitplot.exe
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not strip bitplot.exe")
endif()

# Every entry but the program, which alone is executable.
set(files LICENSE.txt README.txt bitplot.txt sun.pbm)
file(CHMOD ${stage}/bitplot.exe PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
foreach(file ${files})
  file(CHMOD ${stage}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
    WORLD_READ)
endforeach()
# zip stores local time: in UTC the entries carry the release time itself.
execute_process(
  COMMAND touch -d @${EPOCH} bitplot.exe ${files}
  WORKING_DIRECTORY ${stage} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not set the archive's file times")
endif()
file(REMOVE ${ARCHIVE})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0
          ${ZIP} -X -D -q -9 ${ARCHIVE} bitplot.exe ${files}
  WORKING_DIRECTORY ${stage} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${ARCHIVE})
  message(FATAL_ERROR "zip could not write ${ARCHIVE}")
endif()
