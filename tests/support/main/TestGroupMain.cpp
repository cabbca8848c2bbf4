// The main of a test group: `tests_<group> TEST [ARGUMENTS]` runs the test whose source
// is TEST.cpp as its own program would, with ARGUMENTS. The program name it is given is
// the test's, so that the application's name is the one the test had on its own.

#include "TestMain.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string baseName(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    std::string name = slash ? slash + 1 : path;
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

int main(int argc, char *argv[])
{
    const std::vector<nuv::test::RegisteredTest> &tests = nuv::test::registeredTests();
    if (argc > 1) {
        for (const nuv::test::RegisteredTest &test : tests) {
            if (baseName(test.source) != argv[1])
                continue;
            const char *slash = std::strrchr(argv[0], '/');
            std::string program(argv[0], slash ? std::size_t(slash + 1 - argv[0]) : 0);
            program += argv[1];
            std::vector<char *> arguments {program.data()};
            arguments.insert(arguments.end(), argv + 2, argv + argc);
            arguments.push_back(nullptr);
            return test.main(argc - 1, arguments.data());
        }
    }
    std::fprintf(stderr, "usage: %s TEST [TEST ARGUMENTS]\nTEST is one of:\n",
                 argc > 0 ? argv[0] : "tests");
    for (const nuv::test::RegisteredTest &test : tests)
        std::fprintf(stderr, "  %s\n", baseName(test.source).c_str());
    return 2;
}
