#pragma once

#include <QWidget>

// The assistant's face beside its words: drawn, so the program ships no picture file.
class AssistantPicture final : public QWidget {
public:
    explicit AssistantPicture(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
