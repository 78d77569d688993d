// The page frame of a native page: the scene a page becomes in a viewport. It resolves
// the theme, draws the page background, the title or the application chrome that the
// titles "Documents", "Calendar", "Mail" and "Chat" get, keeps elements pinned to the
// viewport's top and bottom in place while the rest scrolls, and registers the page's
// scroll area "pane:page". `scale` zooms a finished scene. None of these fails.
//
//   scene::Scene s = page_scene::layout_page(page, fields, 1280, 800, scroll_y);
#pragma once

#include <cstdint>

#include "hv/browser/page_scene/layout.hpp"
#include "hv/protocol/page.hpp"

namespace hv::browser::page_scene {

// The look of a page: its theme's colours where they are colours, else the defaults
// (the accent by title: "Documents", "Calendar" and "Chat" have their own), the line
// colour mixed from surface and ink under a theme, the theme font resolved, the page
// language.
Look look_of(const protocol::Page& page);

// The page laid out in a viewport of `width` x `height` scrolled down by `scroll_y`,
// with the inputs' current texts, the decoded pictures by image id and the scrolling
// rows' offsets by row id. The scene has the viewport's size.
scene::Scene layout_scrolled(const protocol::Page& page, const Fields& fields, const Images& images, std::uint32_t width,
                             std::uint32_t height, std::int32_t scroll_y, const RowOffsets& scroll_x,
                             MeasureMemo memo = MeasureMemo::on);

// layout_scrolled without pictures and row offsets.
scene::Scene layout_page(const protocol::Page& page, const Fields& fields, std::uint32_t width, std::uint32_t height,
                         std::int32_t scroll_y);

// layout_scrolled without row offsets.
scene::Scene layout_page_with_images(const protocol::Page& page, const Fields& fields, const Images& images,
                                     std::uint32_t width, std::uint32_t height, std::int32_t scroll_y);

// Zooms every node of the scene by `zoom` percent (positions toward zero, sizes up,
// text sizes rounded and kept within 6 to 400) and gives the scene the size
// `width` x `height`; the page's own scroll area covers the new size.
void scale(scene::Scene& scene, std::uint16_t zoom, std::uint32_t width, std::uint32_t height);

} // namespace hv::browser::page_scene
