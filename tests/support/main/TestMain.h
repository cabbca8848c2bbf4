#pragma once

// The main of a Qt Test object, in place of QTEST_MAIN and its kin. A test built on its
// own gets the same main Qt's macro gives it. In a test group (BRIMLET_TEST_GROUPED) the
// sources of many tests share one program, whose main runs the test named by its first
// argument (the source's base name): the entry registers the test's main under that name
// instead of defining main. Each test keeps its own application kind, as its macro says.

#include <QtTest>

#include <vector>

namespace nuv::test {

using TestMainFunction = int (*)(int argc, char *argv[]);

struct RegisteredTest
{
    const char *source;
    TestMainFunction main;
};

inline std::vector<RegisteredTest> &registeredTests()
{
    static std::vector<RegisteredTest> tests;
    return tests;
}

inline bool registerTest(const char *source, TestMainFunction main)
{
    registeredTests().push_back({source, main});
    return true;
}

} // namespace nuv::test

#ifdef BRIMLET_TEST_GROUPED
#define BRIMLET_TEST_ENTRY(TestObject, ...)                                                    \
    namespace {                                                                                \
    int brimletTestMain_##TestObject(int argc, char *argv[]) { __VA_ARGS__ }                   \
    const bool brimletTestRegistered_##TestObject =                                            \
        nuv::test::registerTest(__FILE__, &brimletTestMain_##TestObject);                      \
    }
#else
#define BRIMLET_TEST_ENTRY(TestObject, ...)                                                    \
    int main(int argc, char *argv[]) { __VA_ARGS__ }
#endif

// As QTEST_MAIN: the application kind the Qt modules of the build give.
#define BRIMLET_TEST_MAIN(TestObject) BRIMLET_TEST_ENTRY(TestObject, QTEST_MAIN_IMPL(TestObject))

// As QTEST_GUILESS_MAIN.
#define BRIMLET_TEST_GUILESS_MAIN(TestObject)                                                  \
    BRIMLET_TEST_ENTRY(TestObject,                                                             \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                     \
        QCoreApplication app(argc, argv);                                                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                               \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);)

// As QTEST_APPLESS_MAIN.
#define BRIMLET_TEST_APPLESS_MAIN(TestObject)                                                  \
    BRIMLET_TEST_ENTRY(TestObject,                                                             \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);)
