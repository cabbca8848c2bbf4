# One static library per source area. Sources are collected from the area's own
# folder, so adding a file needs no change here. An area without sources yet is an
# interface library, so that its dependants already link against its name.
# OBJECT makes an object library instead: resources compiled into one are linked
# whole, so no Q_INIT_RESOURCE is needed to keep them.
function(brimlet_area target)
    cmake_parse_arguments(ARG "OBJECT" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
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
        target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/include)
        target_link_libraries(${target} PUBLIC ${ARG_LINKS})
        # Areas call each other in cycles; the linker needs the cycle repeated more
        # often than CMake's default of two.
        set_property(TARGET ${target} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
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
    # Each test has a home of its own: tests run side by side, and one that writes the
    # settings, a last edit or the private temporary folder must not be read by another.
    set(home ${CMAKE_BINARY_DIR}/test-homes/${name})
    file(MAKE_DIRECTORY ${home}/runtime)
    file(CHMOD ${home}/runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/runtime;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endfunction()
