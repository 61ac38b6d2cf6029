// The text field inside edit-like controls (internal to the skin library).
#pragma once

#include <QLineEdit>

#include <functional>

namespace DUI {

class EditField : public QLineEdit {
public:
    explicit EditField(QWidget* parent);
    std::function<void()> onFocusIn;
    std::function<void()> onFocusOut;
    // Escape: the text shown before the entry is back (reported as an edit,
    // so the owner's state follows), the focus goes without onFocusOut, and
    // this runs instead.
    std::function<void()> onCancel;
    // Paints the control's face behind the text.
    std::function<void(QPainter&, const QRect&)> onPaintBackground;
    // Makes the field look like part of the skin: no frame, no base fill.
    void SetTextColor(const QColor& color);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The text before the user's typing: taken when the focus comes and
    // whenever the program sets the text.
    QString m_entryText;
};

} // namespace DUI
