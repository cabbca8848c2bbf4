#pragma once

#include <cstddef>
#include <cstdint>

// A fuzz target is a body that hands arbitrary bytes to one parser of outside input.
// Every target registers itself by name, so that many of them link into the corpus
// replay test side by side, while each fuzzer binary holds exactly one and calls it
// from LLVMFuzzerTestOneInput.
namespace nuv::lodge::fuzz {

using TargetBody = void (*)(const uint8_t *data, size_t size);

struct Target
{
    const char *name;
    TargetBody body;
    Target *next;
};

// Head of the list of linked-in targets.
inline Target *&targetList()
{
    static Target *head = nullptr;
    return head;
}

struct TargetRegistrar
{
    explicit TargetRegistrar(Target *target)
    {
        target->next = targetList();
        targetList() = target;
    }
};

} // namespace nuv::lodge::fuzz

// BRIMLET_FUZZ_TARGET(name)(const uint8_t *data, size_t size) { ... }
// The name is the file's base name and the folder of its seeds under corpus/.
#define BRIMLET_FUZZ_TARGET(name)                                                          \
    static void brimletFuzzBody_##name(const uint8_t *, size_t);                           \
    static ::nuv::lodge::fuzz::Target brimletFuzzTarget_##name{#name, brimletFuzzBody_##name, \
                                                              nullptr};                    \
    static const ::nuv::lodge::fuzz::TargetRegistrar brimletFuzzRegistrar_##name(          \
        &brimletFuzzTarget_##name);                                                        \
    static void brimletFuzzBody_##name
