#include "input_guard.h"
#include "main_window.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

namespace {

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

std::array<QLineEdit*, 7> MainWindow::cardEdits() const
{
    return {m_surnameEdit,   m_nameEdit,      m_patronymicEdit, m_birthDayEdit,
            m_birthYearEdit, m_homePhoneEdit, m_workPhoneEdit};
}

std::array<QLineEdit*, 8> MainWindow::purchaseEdits() const
{
    return {m_buyerSurnameEdit, m_buyerHomePhoneEdit, m_buyerWorkPhoneEdit, m_purchaseDayEdit, m_purchaseYearEdit,
            m_sumEdit,          m_itemNameEdit,       m_serialNumberEdit};
}

void MainWindow::installFieldRules()
{
    m_inputGuard = new InputGuard(this, m_services.messages);
    // Day and year take at most 2 and 4 characters, birth and purchase alike; phones are
    // digits without a limit.
    m_inputGuard->guard(m_surnameEdit, BoxKind::AnyText);
    m_inputGuard->guard(m_nameEdit, BoxKind::AnyText);
    m_inputGuard->guard(m_patronymicEdit, BoxKind::AnyText);
    m_inputGuard->guard(m_birthDayEdit, BoxKind::Digits, 2);
    m_inputGuard->guard(m_birthYearEdit, BoxKind::Digits, 4);
    m_inputGuard->guard(m_homePhoneEdit, BoxKind::Digits);
    m_inputGuard->guard(m_workPhoneEdit, BoxKind::Digits);
    m_inputGuard->guard(m_buyerSurnameEdit, BoxKind::AnyText);
    m_inputGuard->guard(m_buyerHomePhoneEdit, BoxKind::Digits);
    m_inputGuard->guard(m_buyerWorkPhoneEdit, BoxKind::Digits);
    m_inputGuard->guard(m_purchaseDayEdit, BoxKind::Digits, 2);
    m_inputGuard->guard(m_purchaseYearEdit, BoxKind::Digits, 4);
    m_inputGuard->guard(m_sumEdit, BoxKind::Sum);
    m_inputGuard->guard(m_itemNameEdit, BoxKind::AnyText);
    m_inputGuard->guard(m_serialNumberEdit, BoxKind::AnyText);
    if (QLineEdit* goods = m_goodsBox->lineEdit())
        m_inputGuard->guard(goods, BoxKind::AnyText);

    for (QLineEdit* box : cardEdits())
        box->installEventFilter(this);
    for (QLineEdit* box : purchaseEdits())
        box->installEventFilter(this);
    m_birthMonthBox->installEventFilter(this);
    m_purchaseMonthBox->installEventFilter(this);
    m_goodsBox->installEventFilter(this);
    for (QListWidget* list : {m_purchaseList, m_itemList}) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }
}

bool MainWindow::handleFieldKey(QObject* watched, QKeyEvent* event)
{
    if (isEnter(event)) {
        // The box, how many characters it needs before Enter leaves it, and where Enter goes.
        struct Step
        {
            QObject* box;
            int needs;
            QWidget* next;
        };
        const Step steps[] = {
            {m_surnameEdit, 1, m_nameEdit},
            {m_nameEdit, 1, m_patronymicEdit},
            {m_patronymicEdit, 0, m_birthDayEdit},
            {m_birthDayEdit, 1, m_birthMonthBox},
            {m_birthMonthBox, 0, m_birthYearEdit},
            {m_birthYearEdit, 4, m_homePhoneEdit},
            {m_homePhoneEdit, 0, m_workPhoneEdit},
            {m_workPhoneEdit, 0, nullptr},
            {m_buyerSurnameEdit, 1, m_buyerHomePhoneEdit},
            {m_buyerHomePhoneEdit, 0, m_buyerWorkPhoneEdit},
            {m_buyerWorkPhoneEdit, 0, m_purchaseDayEdit},
            {m_purchaseDayEdit, 1, m_purchaseMonthBox},
            {m_purchaseMonthBox, 0, m_purchaseYearEdit},
            {m_purchaseYearEdit, 1, m_goodsBox},
            {m_goodsBox, 1, m_sumEdit},
            {m_sumEdit, 1, m_itemNameEdit},
            {m_itemNameEdit, 1, m_serialNumberEdit},
        };
        // Enter in the serial number adds the item once both boxes hold text.
        if (watched == m_serialNumberEdit) {
            if (m_itemNameEdit->text().isEmpty()) {
                m_itemNameEdit->setFocus();
            } else if (!m_serialNumberEdit->text().isEmpty()) {
                addItem(m_itemNameEdit->text(), m_serialNumberEdit->text());
                m_itemNameEdit->clear();
                m_serialNumberEdit->clear();
                m_itemNameEdit->setFocus();
            }
            return true;
        }
        for (const Step& step : steps) {
            if (step.box != watched)
                continue;
            const qsizetype length = watched == m_goodsBox ? m_goodsBox->currentText().size()
                : watched == m_birthMonthBox || watched == m_purchaseMonthBox
                ? 0
                : static_cast<QLineEdit*>(watched)->text().size();
            if (step.next && length >= step.needs)
                step.next->setFocus();
            break;
        }
        // Enter never reaches a box: the goods box would add the text to its list.
        return true;
    }

    const BoxKind kind = m_inputGuard->kindOf(watched);
    if (kind == BoxKind::AnyText)
        return false; // the box's validator judges what typing would insert
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    // The editing keys (paste, copy, cut, undo, select all) work as in any box; the
    // validator keeps what a paste may bring.
    if (event->modifiers() & Qt::ControlModifier)
        return false;
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut))
        return false;
    for (const QChar c : event->text()) {
        if (!boxAccepts(kind, c))
            return true;
    }
    return false;
}

void MainWindow::placeCaretAtEnd(QObject* watched, QEvent* event)
{
    // Let the box take the focus its own way first (a Tab would select all), then put the
    // caret at the end with nothing selected.
    watched->event(event);
    QLineEdit* box = watched == m_goodsBox ? m_goodsBox->lineEdit() : static_cast<QLineEdit*>(watched);
    if (box) {
        box->deselect();
        box->end(false);
    }
}

bool MainWindow::handleListEvent(QListWidget* list, QObject* watched, QEvent* event)
{
    const bool items = list == m_itemList;
    if (watched == list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (selectedLine(list) < 0 || (!isEnter(key) && key->key() != Qt::Key_Delete))
            return false;
        if (key->key() == Qt::Key_Delete)
            items ? removeSelectedItem() : removeSelectedPurchase();
        else
            items ? editSelectedItem() : showSelectedPurchase();
        return true;
    }
    const QEvent::Type type = event->type();
    if (watched != list->viewport() ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick))
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
        // The pop-up acts on the line selected before the click, so the click must not
        // move the selection.
        if (selectedLine(list) >= 0)
            (items ? m_itemMenu : m_purchaseMenu)->popup(mouse->globalPosition().toPoint());
        return true;
    }
    // Nor may the rest of that click: the list would select on release.
    if (mouse->button() == Qt::RightButton)
        return true;
    // As a list box does: the middle button selects nothing, a click below the lines
    // leaves the selection alone, and a Ctrl+click selects like a plain click.
    if (mouse->button() == Qt::MiddleButton)
        return true;
    const QModelIndex at = list->indexAt(mouse->position().toPoint());
    if (!at.isValid() && type != QEvent::MouseButtonDblClick)
        return true;
    if (at.isValid() && (mouse->modifiers() & Qt::ControlModifier)) {
        if (type == QEvent::MouseButtonPress)
            list->setCurrentRow(at.row());
        return true;
    }
    if (type == QEvent::MouseButtonDblClick) {
        if (mouse->button() != Qt::LeftButton || selectedLine(list) < 0)
            return false;
        items ? editSelectedItem() : showSelectedPurchase();
        return true;
    }
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // While a big card is read or written the window takes no input at all, not even
    // the keys its own rules act on before a disabled box would refuse them.
    if (m_cardBusy && event->spontaneous()) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            break;
        }
    }
    if (watched == m_purchaseList || watched == m_itemList ||
        (m_purchaseList && watched == m_purchaseList->viewport()) ||
        (m_itemList && watched == m_itemList->viewport())) {
        QListWidget* list =
            watched == m_purchaseList || watched == m_purchaseList->viewport() ? m_purchaseList : m_itemList;
        if (handleListEvent(list, watched, event))
            return true;
        return QMainWindow::eventFilter(watched, event);
    }
    const auto card = cardEdits();
    const auto purchase = purchaseEdits();
    const bool lineBox = std::find(card.begin(), card.end(), watched) != card.end() ||
        std::find(purchase.begin(), purchase.end(), watched) != purchase.end();
    const bool field = lineBox || watched == m_goodsBox || watched == m_birthMonthBox || watched == m_purchaseMonthBox;
    if (field && event->type() == QEvent::KeyPress)
        return handleFieldKey(watched, static_cast<QKeyEvent*>(event));
    if ((lineBox || watched == m_goodsBox) && event->type() == QEvent::FocusIn) {
        // Only a real move into the box: the focus also comes back when the box's own
        // context menu closes (its Copy or Paste must still find the selection) and when
        // the clerk returns from another program.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return QMainWindow::eventFilter(watched, event);
        placeCaretAtEnd(watched, event);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
