#include "main_window.h"
#include "input_guard.h"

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

void MainWindow::installFieldRules()
{
    m_inputGuard = new InputGuard(this, m_services.messages);
    // Day and year take at most 2 and 4 characters, birth and purchase alike.
    const auto limit = [](int i) { return i == 3 ? 2 : i == 4 ? 4 : 0; };
    for (int i = 0; i < 7; ++i)
        m_inputGuard->guard(BzDTxt[i], i >= 3 ? BoxKind::Digits : BoxKind::AnyText, limit(i));
    for (int i = 0; i < 8; ++i) {
        const BoxKind kind = i == 5 ? BoxKind::Summa : (i >= 1 && i <= 4) ? BoxKind::Digits : BoxKind::AnyText;
        m_inputGuard->guard(PokupkaTxt[i], kind, limit(i));
    }
    if (QLineEdit* goods = PokupkaTovar->lineEdit())
        m_inputGuard->guard(goods, BoxKind::AnyText);

    for (QLineEdit* box : BzDTxt)
        box->installEventFilter(this);
    for (QLineEdit* box : PokupkaTxt)
        box->installEventFilter(this);
    BzDMesac->installEventFilter(this);
    PokupkaMesac->installEventFilter(this);
    PokupkaTovar->installEventFilter(this);
    for (QListWidget* list : {PokupkiLst, IzdelieLst}) {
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
            {BzDTxt[0], 1, BzDTxt[1]},         {BzDTxt[1], 1, BzDTxt[2]},         {BzDTxt[2], 0, BzDTxt[3]},
            {BzDTxt[3], 1, BzDMesac},          {BzDMesac, 0, BzDTxt[4]},          {BzDTxt[4], 4, BzDTxt[5]},
            {BzDTxt[5], 0, BzDTxt[6]},         {BzDTxt[6], 0, nullptr},           {PokupkaTxt[0], 1, PokupkaTxt[1]},
            {PokupkaTxt[1], 0, PokupkaTxt[2]}, {PokupkaTxt[2], 0, PokupkaTxt[3]}, {PokupkaTxt[3], 1, PokupkaMesac},
            {PokupkaMesac, 0, PokupkaTxt[4]},  {PokupkaTxt[4], 1, PokupkaTovar},  {PokupkaTovar, 1, PokupkaTxt[5]},
            {PokupkaTxt[5], 1, PokupkaTxt[6]}, {PokupkaTxt[6], 1, PokupkaTxt[7]},
        };
        if (watched == PokupkaTxt[7]) {
            if (PokupkaTxt[6]->text().isEmpty()) {
                PokupkaTxt[6]->setFocus();
            } else if (!PokupkaTxt[7]->text().isEmpty()) {
                AddIzdelie(PokupkaTxt[6]->text(), PokupkaTxt[7]->text());
                PokupkaTxt[6]->clear();
                PokupkaTxt[7]->clear();
                PokupkaTxt[6]->setFocus();
            }
            return true;
        }
        for (const Step& step : steps) {
            if (step.box != watched)
                continue;
            const qsizetype length = watched == PokupkaTovar     ? PokupkaTovar->currentText().size()
                : watched == BzDMesac || watched == PokupkaMesac ? 0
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
    // Every character the keyboard sends counts, control characters too, so a paste
    // shortcut arriving as one is refused here.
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
    QLineEdit* box = watched == PokupkaTovar ? PokupkaTovar->lineEdit() : static_cast<QLineEdit*>(watched);
    if (box) {
        box->deselect();
        box->end(false);
    }
}

bool MainWindow::handleListEvent(QListWidget* list, QObject* watched, QEvent* event)
{
    const bool items = list == IzdelieLst;
    if (watched == list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (selectedLine(list) < 0 || (!isEnter(key) && key->key() != Qt::Key_Delete))
            return false;
        if (key->key() == Qt::Key_Delete)
            items ? DelIzdelie1_Click() : DelPokupku1_Click();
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
            (items ? DelIzdelie0 : DelPokupku0)->popup(mouse->globalPosition().toPoint());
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
    if (watched == PokupkiLst || watched == IzdelieLst || (PokupkiLst && watched == PokupkiLst->viewport()) ||
        (IzdelieLst && watched == IzdelieLst->viewport())) {
        QListWidget* list = watched == PokupkiLst || watched == PokupkiLst->viewport() ? PokupkiLst : IzdelieLst;
        if (handleListEvent(list, watched, event))
            return true;
        return QMainWindow::eventFilter(watched, event);
    }
    const bool lineBox = std::find(BzDTxt.begin(), BzDTxt.end(), watched) != BzDTxt.end() ||
        std::find(PokupkaTxt.begin(), PokupkaTxt.end(), watched) != PokupkaTxt.end();
    const bool field = lineBox || watched == PokupkaTovar || watched == BzDMesac || watched == PokupkaMesac;
    if (field && event->type() == QEvent::KeyPress)
        return handleFieldKey(watched, static_cast<QKeyEvent*>(event));
    if ((lineBox || watched == PokupkaTovar) && event->type() == QEvent::FocusIn) {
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
