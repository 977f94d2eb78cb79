#include "platform/ui/gui_message_window.h"

#include <QMetaObject>

#include "platform/winmsg_inbox.h"

namespace lumora::platform {

GuiMessageWindow::GuiMessageWindow(std::string className, std::string caption, MessageHandler handler,
                                   QObject* parent, WindowHandle parentWindow)
    : QObject(parent), inbox_(ThreadInbox::ForCurrentThread()) {
    // Each message queues one call on this object's thread, which runs whatever the inbox holds;
    // the thread also runs sent messages itself while it waits in SendMessage. Qt drops queued
    // calls to an object that has been deleted, and the hook is removed before that.
    std::weak_ptr<ThreadInbox> weakInbox = inbox_;
    wakeHook_ = inbox_->AddWakeHook([this, weakInbox] {
        QMetaObject::invokeMethod(this, [weakInbox] {
            if (const auto inbox = weakInbox.lock()) inbox->RunPending();
        }, Qt::QueuedConnection);
    });
    try {
        window_ = std::make_unique<MessageWindow>(std::move(className), std::move(caption), std::move(handler),
                                                  MessageWindow::Options{parentWindow, inbox_});
    } catch (...) {
        inbox_->RemoveWakeHook(wakeHook_);
        throw;
    }
}

GuiMessageWindow::~GuiMessageWindow() {
    window_.reset();
    inbox_->RemoveWakeHook(wakeHook_);
}

}  // namespace lumora::platform
