// The libFuzzer entry points of a fuzzer binary; linked with exactly one target.
#include "FuzzTarget.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    using nuv::lodge::fuzz::targetList;
    if (!targetList() || targetList()->next) {
        std::fprintf(stderr, "a fuzzer binary must link exactly one target\n");
        std::abort();
    }
    // Parsers log what they reject; at thousands of inputs a second that is noise.
    if (!std::getenv("BRIMLET_FUZZ_VERBOSE"))
        qInstallMessageHandler(quietMessages);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    nuv::lodge::fuzz::targetList()->body(data, size);
    return 0;
}
