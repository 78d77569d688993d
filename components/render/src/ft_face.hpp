// One FreeType face over font bytes held elsewhere, with a library of its own: a face
// is used under its owner's lock, and a library of its own keeps faces independent.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace hv::render {

class FtFace {
public:
    // The scalable font in `bytes` (which must outlive the face), or null when the bytes
    // are empty or not such a font.
    static std::unique_ptr<FtFace> open(std::span<const std::uint8_t> bytes)
    {
        std::unique_ptr<FtFace> font(new FtFace);
        if (bytes.empty() || FT_Init_FreeType(&font->m_library) != 0)
            return nullptr;
        if (FT_New_Memory_Face(font->m_library, bytes.data(), FT_Long(bytes.size()), 0, &font->m_face) != 0)
            return nullptr;
        if (!FT_IS_SCALABLE(font->m_face))
            return nullptr;
        return font;
    }

    ~FtFace()
    {
        if (m_face != nullptr)
            FT_Done_Face(m_face);
        if (m_library != nullptr)
            FT_Done_FreeType(m_library);
    }
    FtFace(const FtFace&) = delete;
    FtFace& operator=(const FtFace&) = delete;

    FT_Face get() const { return m_face; }

private:
    FtFace() = default;

    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

} // namespace hv::render
