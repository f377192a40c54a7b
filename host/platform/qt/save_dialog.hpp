#pragma once
#include "platform/event_loop.hpp"
#include "platform/save_dialog.hpp"

namespace quillet {

// Qt's file dialog for saving, shown modally on the event-loop thread and
// starting in the user's documents folder (else the home folder).
class QtSaveDialog : public SaveDialog {
public:
    explicit QtSaveDialog(EventLoop& loop) : loop_(loop) {}
    Result<std::optional<std::filesystem::path>> ask_save_path(const SaveFileRequest& request) override;

private:
    EventLoop& loop_;
};

}  // namespace quillet
