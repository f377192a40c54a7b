#pragma once
#include <vector>

#include "platform/save_dialog.hpp"

namespace quillet {

// Answers every request with `answer`; records the requests.
class FakeSaveDialog : public SaveDialog {
public:
    Result<std::optional<std::filesystem::path>> ask_save_path(const SaveFileRequest& request) override {
        requests.push_back(request);
        return answer;
    }

    Result<std::optional<std::filesystem::path>> answer = std::optional<std::filesystem::path>{};
    std::vector<SaveFileRequest> requests;
};

}  // namespace quillet
