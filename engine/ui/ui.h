// The UI toolkit in one include: rects and canvases, images and texts, the controls,
// the UI system that routes the pointer and draws, and the immediate-mode overlay.
#pragma once

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/overlay.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_system.h"
