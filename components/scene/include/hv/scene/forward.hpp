// Names of the scene library: the retained drawing of one screen (nodes, windows,
// focus, text buffers and scroll areas) and the integer geometry and queries on it.
#pragma once

namespace hv::scene {

struct Rect;
struct Color;
struct Transform;
struct RoundedClip;
struct Semantic;
struct NodeState;
struct Primitive;
struct Node;
struct SceneWindow;
struct Caret;
struct Keyboard;
struct Focus;
struct TextBuffer;
struct ScrollArea;
struct Scene;
struct SceneError;
struct IconSpan;

} // namespace hv::scene
