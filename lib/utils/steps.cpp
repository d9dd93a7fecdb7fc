// The gate before each step that changes the host.
#include "utils/steps.h"

namespace steps {

namespace {

Gate gGate = nullptr;

} // namespace

void SetGate(Gate gate) {
    gGate = gate;
}

int Before(const char* what) {
    return gGate ? gGate(what) : 0;
}

} // namespace steps
