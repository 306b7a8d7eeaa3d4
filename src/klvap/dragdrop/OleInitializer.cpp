// The drag-and-drop services held for the thread while the initializer lives.
#include "klvap/dragdrop/OleInitializer.hpp"

namespace klvap {

namespace {
thread_local int depth = 0;
}

OleInitializer::OleInitializer() { ++depth; }
OleInitializer::~OleInitializer() { --depth; }
int OleInitializedDepth() { return depth; }

}  // namespace klvap
