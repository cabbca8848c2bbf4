# Each precompiled header of the build in BUILD_DIR has beside it the checksum of what
# it holds now: without one every compile that uses it reads all of it to hash it, and
# a stale one would let the cache give an object compiled against another header.
file(GLOB headers ${BUILD_DIR}/CMakeFiles/*/cmake_pch.hxx.gch)
if(NOT headers)
    message(FATAL_ERROR "No precompiled header in ${BUILD_DIR}")
endif()
foreach(header IN LISTS headers)
    execute_process(COMMAND ${CCACHE} --checksum-file ${header} OUTPUT_VARIABLE actual
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT EXISTS ${header}.sum)
        message(SEND_ERROR "${header} has no checksum beside it")
        continue()
    endif()
    file(READ ${header}.sum recorded)
    string(STRIP "${recorded}" recorded)
    if(NOT recorded STREQUAL actual)
        message(SEND_ERROR "${header}.sum is ${recorded}, the header's checksum ${actual}")
    endif()
endforeach()
