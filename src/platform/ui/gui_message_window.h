// A message window for a Qt program: its handler runs on the thread of the QObject (the GUI
// thread), queued like any other event, and a sender waits for that thread's result.
#pragma once

#include <QObject>

#include <memory>
#include <string>

#include "platform/winmsg.h"

namespace lumora::platform {

class GuiMessageWindow : public QObject {
public:
    // Made on the thread that is to run the handler (normally the GUI thread).
    GuiMessageWindow(std::string className, std::string caption, MessageHandler handler, QObject* parent = nullptr,
                     WindowHandle parentWindow = 0);
    ~GuiMessageWindow() override;

    WindowHandle Handle() const { return window_->Handle(); }
    std::string Caption() const { return window_->Caption(); }
    void SetCaption(std::string caption) { window_->SetCaption(std::move(caption)); }
    // Unregisters at once; may be called from the window's own handler.
    void Close() { window_->Close(); }

private:
    std::shared_ptr<ThreadInbox> inbox_;
    int wakeHook_ = 0;
    std::unique_ptr<MessageWindow> window_;
};

}  // namespace lumora::platform
