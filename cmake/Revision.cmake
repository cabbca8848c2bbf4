# Writes the short revision identifier of the source tree to OUTPUT, without a line
# end, touching the file only when the identifier changed. Without git, or outside a
# checkout, the identifier is seven zeros.
execute_process(COMMAND git rev-parse --short=7 HEAD
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE revision
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result
    ERROR_QUIET)
if(NOT result EQUAL 0 OR NOT revision MATCHES "^[0-9a-f]+$")
    set(revision "0000000")
endif()
string(SUBSTRING "${revision}" 0 7 revision)
file(WRITE ${OUTPUT}.new "${revision}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
