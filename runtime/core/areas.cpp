// Memory areas. The registry maps the address of an application variable to the block made
// for it, so a new area for the same variable frees the old block and FreeArea frees only
// what the runtime made: memory the variable points to by other means is left alone. Blocks
// are zero-filled (calloc) and released with free.
#include "runtime/core/areas.h"

#include <cstdlib>
#include <map>

namespace {

// Program thread only (and the interface thread at shutdown, after the program thread ended).
std::map<RtWord*, void*>& Registry() {
    static std::map<RtWord*, void*> registry;
    return registry;
}

void FreeRegistered(RtWord* variable) {
    auto it = Registry().find(variable);
    if (it == Registry().end())
        return;
    std::free(it->second);
    it->second = nullptr;
}

}  // namespace

void AllocArea(RtWord* variable, std::int32_t size) {
    if (!variable)
        return;
    // A negative size asks for no block that could exist: it fails like an allocation that
    // found no memory, and the variable gets 0.
    void* block = size >= 0 ? std::calloc(static_cast<std::size_t>(size), 1) : nullptr;
    FreeRegistered(variable);
    Registry()[variable] = block;
    *variable = reinterpret_cast<RtWord>(block);
}

void FreeArea(RtWord* variable) {
    if (!variable)
        return;
    FreeRegistered(variable);
    *variable = 0;
}

void ClearAreaRegistry() {
    Registry().clear();
}
