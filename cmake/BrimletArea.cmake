# One static library per source area. Sources are collected from the area's own
# folder, so adding a file needs no change here. An area without sources yet is an
# interface library, so that its dependants already link against its name.
# OBJECT makes an object library instead: resources compiled into one are linked
# whole, so no Q_INIT_RESOURCE is needed to keep them.
function(brimlet_area target)
    cmake_parse_arguments(ARG "OBJECT" "" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    # Sub-folders belong to the area, unless one holds an area of its own. Every folder
    # with headers goes on the include path and every folder with forms on the form search
    # path, so includes name the file alone wherever it sits.
    file(GLOB_RECURSE nested_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(nested IN LISTS nested_lists)
        get_filename_component(nested ${nested} DIRECTORY)
        string(LENGTH "${nested}/" nested_length)
        foreach(s IN LISTS sources)
            string(SUBSTRING "${s}" 0 ${nested_length} s_head)
            if(s_head STREQUAL "${nested}/")
                list(REMOVE_ITEM sources ${s})
            endif()
        endforeach()
    endforeach()
    set(header_dirs ${CMAKE_CURRENT_SOURCE_DIR})
    set(form_dirs)
    foreach(s IN LISTS sources)
        get_filename_component(dir ${s} DIRECTORY)
        if(s MATCHES "\\.h$")
            list(APPEND header_dirs ${dir})
        elseif(s MATCHES "\\.ui$")
            list(APPEND form_dirs ${dir})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES header_dirs)
    list(REMOVE_DUPLICATES form_dirs)
    set(has_cpp FALSE)
    foreach(s IN LISTS sources)
        if(s MATCHES "\\.(cpp|qrc)$")
            set(has_cpp TRUE)
        endif()
    endforeach()
    if(has_cpp)
        if(ARG_OBJECT)
            add_library(${target} OBJECT ${sources})
        else()
            add_library(${target} STATIC ${sources})
        endif()
        # The generated form headers (ui_*.h) are part of the area's interface: tests
        # reach a window's controls through its form.
        target_include_directories(${target} PUBLIC ${header_dirs}
            ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/include)
        set_property(TARGET ${target} PROPERTY AUTOUIC_SEARCH_PATHS ${form_dirs})
        target_link_libraries(${target} PUBLIC ${ARG_LINKS})
        # Areas call each other in cycles; the linker needs the cycle repeated more
        # often than CMake's default of two.
        set_property(TARGET ${target} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${header_dirs})
        target_link_libraries(${target} INTERFACE ${ARG_LINKS})
    endif()
endfunction()

# A Qt Test executable registered with CTest, run on the offscreen platform; ARGS are
# passed to it on the test's command line.
function(brimlet_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LINKS;ARGS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    # Tests have no forms of their own; the ui_*.h they include come from their areas.
    set_target_properties(${name} PROPERTIES AUTOUIC OFF)
    target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LINKS})
    add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endfunction()
