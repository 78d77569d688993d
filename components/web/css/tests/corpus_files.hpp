// The CSS corpus of the tests: every regular .css file that the corpus packages install
// (bootstrap 4 and 5, highlight.js, jQuery UI, Font Awesome, docutils, normalize.css;
// scripts/setup installs them), in path order.
#pragma once

#include <filesystem>
#include <set>

namespace hv::web::css::testing {

inline std::set<std::filesystem::path> corpus_files()
{
    const char* roots[] = {
        "/usr/share/doc/libjs-bootstrap4", "/usr/share/nodejs/bootstrap", "/usr/share/bootstrap-html",
        "/usr/share/javascript/highlight.js", "/usr/share/javascript/jquery-ui", "/usr/share/fonts-font-awesome",
        "/usr/share/docutils", "/usr/share/nodejs/normalize.css", "/usr/share/javascript/normalize.css",
    };
    std::set<std::filesystem::path> files;
    for (const char* root : roots) {
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file() && !it->is_symlink() && it->path().extension() == ".css")
                files.insert(it->path());
        }
    }
    return files;
}

} // namespace hv::web::css::testing
