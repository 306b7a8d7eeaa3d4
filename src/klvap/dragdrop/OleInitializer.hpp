#pragma once
// Keeps the drag-and-drop services initialised for the thread while it lives (a window
// that offers drags holds one).
namespace klvap {

class OleInitializer {
 public:
  OleInitializer();
  ~OleInitializer();
  OleInitializer(const OleInitializer&) = delete;
  OleInitializer& operator=(const OleInitializer&) = delete;
};

// How many initialisers the calling thread holds.
int OleInitializedDepth();

}  // namespace klvap
