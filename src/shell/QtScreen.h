#pragma once

#include "core/Screen.h"

#include <QHash>
#include <functional>

// The real screen: message boxes are Qt message boxes; each dialog kind is shown by
// the window that registered itself for it.
class QtScreen final : public Screen {
public:
    using DialogHandler = std::function<Reply(const Prompt&)>;

    Reply show(const Prompt& prompt) override;
    void resetPointer() override;
    void registerDialog(const QString& kind, DialogHandler handler);

private:
    static Reply showMessageBox(const Prompt& prompt);
    QHash<QString, DialogHandler> m_dialogs;
};
