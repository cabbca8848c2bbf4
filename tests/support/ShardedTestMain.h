#pragma once

// A test main that runs one shard of a long test object's functions, so that CTest runs
// the shards side by side, each well inside its time-out. BRIMLET_TEST_SHARD="i/n" picks
// the functions whose declaration index modulo n is i; a function added anywhere lands
// in some shard. Functions named on the command line, or no variable, run as QTEST_MAIN
// would run them.

#include <QApplication>
#include <QByteArray>
#include <QMetaMethod>
#include <QMetaObject>
#include <QtTest>

#include "TestMain.h"

#include <cstdio>
#include <vector>

namespace nuv::test {

// The test functions of `meta` in declaration order, as QtTest finds them.
inline QList<QByteArray> testFunctions(const QMetaObject &meta)
{
    static const QList<QByteArray> special {"initTestCase", "initTestCase_data",
                                            "cleanupTestCase", "init", "cleanup"};
    QList<QByteArray> names;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0)
            continue;
        const QByteArray name = method.name();
        if (!special.contains(name) && !name.endsWith("_data"))
            names << name;
    }
    return names;
}

// The shard "i/n" of the environment; false without one or with one that is no shard.
inline bool shardOf(int *index, int *count)
{
    const QList<QByteArray> parts = qgetenv("BRIMLET_TEST_SHARD").split('/');
    if (parts.size() != 2)
        return false;
    bool indexOk = false;
    bool countOk = false;
    *index = parts[0].toInt(&indexOk);
    *count = parts[1].toInt(&countOk);
    return indexOk && countOk && *count > 0 && *index >= 0 && *index < *count;
}

inline int runShard(QObject *testObject, int argc, char **argv)
{
    int index = 0;
    int count = 1;
    // A function named by hand runs whatever the shard.
    static const QList<QByteArray> valued {"-o", "-maxwarnings", "-eventdelay", "-keydelay",
                                           "-mousedelay", "-seed", "-platform"};
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        if (valued.contains(QByteArray(argv[i])))
            ++i;
        else
            named = named || argv[i][0] != '-';
    }
    if (named || !shardOf(&index, &count) || count == 1)
        return QTest::qExec(testObject, argc, argv);
    const QList<QByteArray> all = testFunctions(*testObject->metaObject());
    QList<QByteArray> mine;
    for (int i = index; i < all.size(); i += count)
        mine << all.at(i);
    if (mine.isEmpty()) {
        std::printf("Shard %d/%d of %s has no test function.\n", index, count,
                    testObject->metaObject()->className());
        return 0;
    }
    std::vector<char *> arguments(argv, argv + argc);
    for (QByteArray &name : mine)
        arguments.push_back(name.data());
    return QTest::qExec(testObject, int(arguments.size()), arguments.data());
}

} // namespace nuv::test

// In place of QTEST_MAIN for a widget test object.
#define BRIMLET_SHARDED_TEST_MAIN(TestObject)                                                  \
    BRIMLET_TEST_ENTRY(TestObject,                                                             \
        QTest::Internal::callInitMain<TestObject>();                                           \
        QApplication app(argc, argv);                                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                               \
        QTEST_DISABLE_KEYPAD_NAVIGATION                                                        \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return nuv::test::runShard(&tc, argc, argv);)
