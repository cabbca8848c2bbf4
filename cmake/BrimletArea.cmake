# One library per source area: static, or shared in the test build (BRIMLET_SHARED_AREAS).
# Sources are collected from the area's folder and its sub-folders, so adding a file
# needs no change here. An area without sources yet is an interface library, so that
# its dependants already link against its name.
# OBJECT makes an object library instead: resources compiled into one are linked
# whole, so no Q_INIT_RESOURCE is needed to keep them. A shared library keeps them
# whole too.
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
        if(BRIMLET_SHARED_AREAS)
            add_library(${target} SHARED ${sources})
        elseif(ARG_OBJECT)
            add_library(${target} OBJECT ${sources})
        else()
            add_library(${target} STATIC ${sources})
        endif()
        # The generated form headers (ui_*.h) are part of the area's interface: tests
        # reach a window's controls through its form.
        target_include_directories(${target} PUBLIC ${header_dirs}
            ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/include)
        set_property(TARGET ${target} PROPERTY AUTOUIC_SEARCH_PATHS ${form_dirs})
        if(BRIMLET_SHARED_AREAS)
            # CMake refuses a cycle of shared libraries. An area links the areas added
            # before it; one added later is a call back up the cycle: its headers are
            # used here, its symbols stay undefined in this library and are found at
            # load time in the library that the executable links (brimlet_link_area_calls).
            set(links)
            foreach(link IN LISTS ARG_LINKS)
                if(link MATCHES "^brimlet_" AND NOT TARGET ${link})
                    target_include_directories(${target} PRIVATE
                        $<TARGET_PROPERTY:${link},INTERFACE_INCLUDE_DIRECTORIES>)
                else()
                    list(APPEND links ${link})
                endif()
            endforeach()
            target_link_libraries(${target} PUBLIC ${links})
            set_property(TARGET ${target} PROPERTY BRIMLET_AREA_LINKS ${ARG_LINKS})
        else()
            target_link_libraries(${target} PUBLIC ${ARG_LINKS})
            # Areas call each other in cycles; the linker needs the cycle repeated more
            # often than CMake's default of two.
            set_property(TARGET ${target} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
        endif()
        if(sources MATCHES "\\.cpp(;|$)")
            set_property(TARGET ${target} PROPERTY BRIMLET_PCH area)
        endif()
        if(BRIMLET_UNITY)
            # Under the sanitizers most of a compile is the Qt templates each source
            # instantiates again: a batch instantiates them once.
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                UNITY_BUILD_BATCH_SIZE ${BRIMLET_UNITY_BATCH_SIZE})
        endif()
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${header_dirs})
        target_link_libraries(${target} INTERFACE ${ARG_LINKS})
        set_property(TARGET ${target} PROPERTY BRIMLET_AREA_LINKS ${ARG_LINKS})
    endif()
endfunction()

# With shared areas: every executable below dir links each area that the areas it
# links reach through their calls, the calls back up the cycle included, so that
# the linker and the loader find every symbol an area leaves undefined.
function(brimlet_link_area_calls dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        brimlet_link_area_calls(${subdir})
    endforeach()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "EXECUTABLE")
            continue()
        endif()
        get_target_property(links ${target} LINK_LIBRARIES)
        brimlet_reached(seen "${links}" CALLS)
        set(areas)
        foreach(item IN LISTS seen)
            get_target_property(calls ${item} BRIMLET_AREA_LINKS)
            if(calls)
                list(APPEND areas ${item})
            endif()
        endforeach()
        if(areas)
            target_link_libraries(${target} PRIVATE ${areas})
        endif()
    endforeach()
endfunction()

# A Qt Test executable registered with CTest, run on the offscreen platform; ARGS are
# passed to it on the test's command line. With BRIMLET_TEST_GROUPS, a test whose main is
# a BRIMLET_*_MAIN of TestMain.h, in its source named as the test, is built into the
# test group of its folder and kind of Qt application (brimlet_test_group): its CTest
# entries run `tests_<group> <name>`. brimlet_test_target names the target either way.
function(brimlet_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS" "SOURCES;LINKS;ARGS;LAUNCHER" ${ARGN})
    brimlet_test_group(group ${name} "${ARG_SOURCES}" "${ARG_LINKS}")
    if(group)
        set(target ${group})
        set(command ${group} ${name})
        if(NOT TARGET ${group})
            add_executable(${group})
            brimlet_test_program(${group})
            target_compile_definitions(${group} PRIVATE BRIMLET_TEST_GROUPED)
            target_link_libraries(${group} PRIVATE brimlet_test_group_main)
            brimlet_test_batches(${group})
        endif()
        target_sources(${group} PRIVATE ${ARG_SOURCES})
    else()
        set(target ${name})
        set(command ${name})
        add_executable(${name} ${ARG_SOURCES})
        brimlet_test_program(${name})
        # A program of its own with many sources (the gallery's pages, the fuzz targets)
        # compiles them in batches too.
        brimlet_test_batches(${name})
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LINKS})
    set_property(GLOBAL PROPERTY BRIMLET_TEST_TARGET_${name} ${target})
    set_property(GLOBAL PROPERTY BRIMLET_TEST_COMMAND_${name} ${command})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # A long test whose main is BRIMLET_SHARDED_TEST_MAIN runs as SHARDS entries, name_0
    # and on, each with its share of the functions and a home of its own.
    if(ARG_SHARDS)
        math(EXPR last "${ARG_SHARDS} - 1")
        foreach(shard RANGE ${last})
            brimlet_add_test(${name}_${shard} "${command}" "${ARG_LAUNCHER}" "${ARG_ARGS}" ${ARG_TIMEOUT})
            set_property(TEST ${name}_${shard} APPEND PROPERTY ENVIRONMENT
                "BRIMLET_TEST_SHARD=${shard}/${ARG_SHARDS}")
        endforeach()
    else()
        brimlet_add_test(${name} "${command}" "${ARG_LAUNCHER}" "${ARG_ARGS}" ${ARG_TIMEOUT})
    endif()
endfunction()

# A test program's sources compiled in batches, with BRIMLET_TEST_UNITY.
function(brimlet_test_batches target)
    if(BRIMLET_TEST_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${BRIMLET_TEST_UNITY_BATCH_SIZE})
        # In a batch each source is an included file, and GCC takes a test class with a
        # member of a type from the source's anonymous namespace for a header's class
        # that could be defined twice.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# The settings every test program has, alone or a group.
function(brimlet_test_program target)
    # Tests have no forms of their own; the ui_*.h they include come from their areas.
    set_target_properties(${target} PROPERTIES AUTOUIC OFF)
    # The sanitizers' settings are built in (brimlet_sanitizer_defaults), not set
    # here, so that the test says the same when started by hand.
    # Under ThreadSanitizer the annotations of Qt's locks come first, so that they stand
    # in for Qt's own functions wherever our code calls them.
    if(TARGET brimlet_tsan_qt)
        target_link_libraries(${target} PRIVATE brimlet_tsan_qt)
    endif()
    target_link_libraries(${target} PRIVATE Qt5::Test brimlet_test_entry brimlet_sanitizer_defaults)
    brimlet_test_sanitize(${target})
    set_property(GLOBAL APPEND PROPERTY BRIMLET_TEST_TARGETS ${target})
    set_property(TARGET ${target} PROPERTY BRIMLET_PCH test)
endfunction()

# The target that test `name` is built in (its own, or its group's).
function(brimlet_test_target out name)
    get_property(target GLOBAL PROPERTY BRIMLET_TEST_TARGET_${name})
    set(${out} ${target} PARENT_SCOPE)
endfunction()

# The command that runs test `name`, for an add_test of its own: the test's executable,
# and in a group the test's name after it.
function(brimlet_test_command out name)
    get_property(command GLOBAL PROPERTY BRIMLET_TEST_COMMAND_${name})
    list(POP_FRONT command target)
    set(${out} $<TARGET_FILE:${target}> ${command} PARENT_SCOPE)
endfunction()

# The group test `name` goes into, or nothing. A group is the tests of one folder whose
# mains make the same kind of application (widgets, GUI or core), which the Qt modules'
# macros choose and a program has one set of. Tests with a main of their own (a child
# mode, an environment set first) stay alone.
function(brimlet_test_group out name sources links)
    set(${out} "" PARENT_SCOPE)
    if(NOT BRIMLET_TEST_GROUPS)
        return()
    endif()
    list(GET sources 0 main_source)
    get_filename_component(stem ${main_source} NAME_WE)
    get_filename_component(main_source ${main_source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT stem STREQUAL name)
        return()
    endif()
    file(STRINGS ${main_source} entry REGEX "^BRIMLET_(SHARDED_)?TEST_([A-Z]+_)?MAIN\\(")
    if(NOT entry)
        return()
    endif()
    # The application the test's main makes: the Qt modules its links reach, the calls
    # back up the area cycle included (brimlet_link_area_calls), define the macros that
    # choose it.
    brimlet_reached(seen "${links}" CALLS QT)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" group "tests_${folder}")
    if(NOT "Qt5::Widgets" IN_LIST seen)
        if("Qt5::Gui" IN_LIST seen)
            string(APPEND group _gui)
        else()
            string(APPEND group _core)
        endif()
    endif()
    set(${out} ${group} PARENT_SCOPE)
endfunction()

# One CTest entry `test` that runs `command` (a target and its first arguments), through
# `launcher` (a virtual display server's) where it needs one.
function(brimlet_add_test test command launcher arguments timeout)
    list(POP_FRONT command target)
    add_test(NAME ${test} COMMAND ${launcher} $<TARGET_FILE:${target}> ${command} ${arguments})
    brimlet_test_environment(${test} environment)
    set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${environment}")
endfunction()

# The CTest environment of test `name`: the offscreen platform and a home of its own.
# Tests run side by side, and one that writes the settings, a last edit or the private
# temporary folder must not be read by another. No session bus, whatever the runner's
# session has: the file choosers are Qt's unless a test starts a bus of its own.
function(brimlet_test_environment name out)
    set(home ${CMAKE_BINARY_DIR}/test-homes/${name})
    file(MAKE_DIRECTORY ${home}/runtime)
    file(CHMOD ${home}/runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(${out} "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/runtime;DBUS_SESSION_BUS_ADDRESS=unix:path=${home}/runtime/no-session-bus" PARENT_SCOPE)
endfunction()

# Precompiled headers: the Qt headers that most sources include, compiled once for
# each kind of target (BRIMLET_PCH) and reused by every target of that kind, the areas
# apart from the tests so that no test API reaches an area. GCC skips a precompiled
# header made with other Qt module macros than a source has (-Winvalid-pch tells), so
# a kind is also the set of Qt modules a target reaches.
set(BRIMLET_PCH_CORE <QByteArray> <QDebug> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap>
    <QMutex> <QObject> <QPair> <QSet> <QSharedPointer> <QString> <QStringList> <QVariant>
    <QVector>)
set(BRIMLET_PCH_WIDGETS <QComboBox> <QHBoxLayout> <QLabel> <QMessageBox> <QMouseEvent>
    <QPainter> <QPushButton> <QVBoxLayout> <QWidget>)
# <QtTest> tests the Gui and Widgets macros: only the test kinds with widgets take it.
set(BRIMLET_PCH_TEST <QSignalSpy> <QTemporaryDir>)

# The tests' own sources leave out UndefinedBehaviorSanitizer's null, alignment and
# dynamic-type checks: their instrumentation is half of a test batch's compile, and
# what the tests exercise, the areas, keeps every check (AddressSanitizer still stops
# a null access in a test). BRIMLET_TEST_ALL_UB_CHECKS=ON puts them back.
option(BRIMLET_TEST_ALL_UB_CHECKS "Compile the tests' own sources with every UBSan check" OFF)
function(brimlet_test_sanitize target)
    if(BRIMLET_SANITIZE AND NOT BRIMLET_TEST_ALL_UB_CHECKS)
        target_compile_options(${target} PRIVATE -fno-sanitize=null,alignment,vptr)
    endif()
endfunction()

# The target that builds the precompiled header of one kind: area_ or test_ with core,
# widgets or (tests only) multimedia, and _pthread for targets compiled with -pthread.
function(brimlet_pch_owner kind)
    set(owner brimlet_pch_${kind})
    if(TARGET ${owner})
        return()
    endif()
    set(source ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Builds the ${kind} precompiled header.\n")
    add_library(${owner} OBJECT ${source})
    set_target_properties(${owner} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    if(BRIMLET_PCH_LAUNCHER)
        set_target_properties(${owner} PROPERTIES CXX_COMPILER_LAUNCHER "${BRIMLET_PCH_LAUNCHER}")
    endif()
    set(headers ${BRIMLET_PCH_CORE})
    if(kind MATCHES "_pthread$")
        target_compile_options(${owner} PRIVATE -pthread)
    endif()
    if(kind MATCHES "_core(_pthread)?$")
        target_link_libraries(${owner} PRIVATE Qt5::Core)
    else()
        target_link_libraries(${owner} PRIVATE Qt5::Widgets)
        list(APPEND headers ${BRIMLET_PCH_WIDGETS})
    endif()
    if(kind MATCHES "_multimedia(_pthread)?$")
        target_link_libraries(${owner} PRIVATE Qt5::Multimedia)
    endif()
    if(kind MATCHES "^test")
        brimlet_test_sanitize(${owner})
        target_link_libraries(${owner} PRIVATE Qt5::Test)
        list(APPEND headers ${BRIMLET_PCH_TEST})
        if(NOT kind MATCHES "_core(_pthread)?$")
            list(APPEND headers <QtTest>)
        endif()
    endif()
    target_precompile_headers(${owner} PRIVATE ${headers})
endfunction()

# Every area and test below dir reuses the precompiled header of its kind, by the Qt
# modules its links reach: the headers test their macros.
function(brimlet_precompile dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        brimlet_precompile(${subdir})
    endforeach()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(kind ${target} BRIMLET_PCH)
        get_target_property(type ${target} TYPE)
        if(NOT kind)
            # The other targets with C++ sources that reach Qt (harnesses, preloaded
            # helpers, generators, the application's start) take the areas' headers.
            get_target_property(sources ${target} SOURCES)
            if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY"
               OR target MATCHES "^brimlet_pch_" OR NOT sources MATCHES "\\.cpp(;|$)")
                continue()
            endif()
            set(kind other)
        endif()
        get_target_property(links ${target} LINK_LIBRARIES)
        brimlet_reached(seen "${links}")
        if(kind STREQUAL "other")
            if(NOT seen MATCHES "(^|;)Qt5::")
                continue()
            endif()
            set(kind area)
        endif()
        # <QtTest> also tests the macro of Qt's network module, which the media
        # module brings.
        if(kind STREQUAL "test" AND "Qt5::Multimedia" IN_LIST seen)
            set(qt multimedia)
        elseif("Qt5::Widgets" IN_LIST seen)
            set(qt widgets)
        else()
            set(qt core)
        endif()
        # -pthread defines _REENTRANT, which the header must have been built with too.
        set(threads)
        foreach(item IN LISTS seen)
            get_target_property(options ${item} INTERFACE_COMPILE_OPTIONS)
            if(options MATCHES "(^|;)-pthread(;|$)")
                set(threads _pthread)
            endif()
        endforeach()
        brimlet_pch_owner(${kind}_${qt}${threads})
        target_precompile_headers(${target} REUSE_FROM brimlet_pch_${kind}_${qt}${threads})
        brimlet_skip_empty_moc_pch(${target})
    endforeach()
endfunction()

# A target whose sources include all their moc output (a test's own .moc) gets an empty
# mocs_compilation.cpp: the precompiled header would cost that file more than a second
# and a MB of object, in every test. Only a header with a moc macro can leave output to
# it: one among the sources, or one beside a source of the same name. One that gains a
# macro after the configure step only has its moc output compiled the slow way.
function(brimlet_skip_empty_moc_pch target)
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(headers)
    foreach(s IN LISTS sources)
        if(s MATCHES "^\\$<")
            continue()
        endif()
        get_filename_component(s ${s} ABSOLUTE BASE_DIR ${source_dir})
        if(s MATCHES "\\.(h|hh|h\\+\\+|hm|hpp|hxx|in|txx)$")
            list(APPEND headers ${s})
            continue()
        endif()
        get_filename_component(dir ${s} DIRECTORY)
        get_filename_component(stem ${s} NAME_WE)
        foreach(suffix IN ITEMS .h .hh .hpp .hxx _p.h)
            list(APPEND headers ${dir}/${stem}${suffix})
        endforeach()
    endforeach()
    foreach(header IN LISTS headers)
        if(EXISTS ${header})
            file(STRINGS ${header} macros REGEX "Q_(OBJECT|GADGET|NAMESPACE)")
            if(macros)
                return()
            endif()
        endif()
    endforeach()
    get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
    if(NOT autogen_dir)
        get_target_property(binary_dir ${target} BINARY_DIR)
        set(autogen_dir ${binary_dir}/${target}_autogen)
    endif()
    set_source_files_properties(${autogen_dir}/mocs_compilation.cpp TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# The targets that `links` reach through the usage requirements of our own targets (an
# imported one ends a path, unless QT is given and it is one of Qt's modules), and with
# CALLS through the areas' calls back up the cycle.
function(brimlet_reached out links)
    cmake_parse_arguments(ARG "CALLS;QT" "" "" ${ARGN})
    set(queue ${links})
    set(seen)
    while(queue)
        list(POP_FRONT queue item)
        if(NOT TARGET ${item} OR item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        get_target_property(imported ${item} IMPORTED)
        if(imported AND NOT (ARG_QT AND item MATCHES "^Qt5::"))
            continue()
        endif()
        get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
        if(next)
            list(APPEND queue ${next})
        endif()
        if(ARG_CALLS AND NOT imported)
            get_target_property(next ${item} BRIMLET_AREA_LINKS)
            if(next)
                list(APPEND queue ${next})
            endif()
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()
