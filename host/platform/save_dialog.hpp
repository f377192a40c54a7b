#pragma once
// The system's dialog that asks where to save a file.

#include <filesystem>
#include <optional>
#include <string>

#include "common/result.hpp"

namespace quillet {

struct SaveFileRequest {
    std::string title;          // the dialog's title
    std::string filter_name;    // the one file filter's name, e.g. "JSON"
    std::string extension;      // its extension without the dot, e.g. "json"
    std::string proposed_name;  // file name offered in the dialog's starting folder
};

class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // Called from a thread other than the event loop's, which shows the modal
    // dialog and blocks the caller until the user has answered: the chosen path,
    // or nothing when the user cancelled. Fails when the dialog could not be shown.
    virtual Result<std::optional<std::filesystem::path>> ask_save_path(const SaveFileRequest& request) = 0;
};

}  // namespace quillet
