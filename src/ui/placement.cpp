#include "placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace marlix::ui {

WindowPlacement placementOf(const QWidget* w)
{
    WindowPlacement wp;
    wp.flags = 0;
    wp.showCmd = w->isMinimized() ? ShowMinimized : (w->isMaximized() ? 3 : ShowNormal);
    // Like the system record: no minimized or maximized position was set.
    wp.minX = wp.minY = wp.maxX = wp.maxY = -1;
    const QRect r = (w->isMinimized() || w->isMaximized()) && w->normalGeometry().isValid()
                        ? w->normalGeometry()
                        : w->geometry();
    wp.left = r.left();
    wp.top = r.top();
    wp.right = r.left() + r.width();
    wp.bottom = r.top() + r.height();
    return wp;
}

void saveWindowPlacement(const QWidget* w, TIniFile* ini, std::string_view name, bool isMainWindow)
{
    if (!ini || !w)
        return;
    SaveWindowPlacement(ini, name, placementOf(w), isMainWindow, isMainWindow && w->isMinimized());
}

bool restoreWindowPlacement(QWidget* w, const TIniFile* ini, std::string_view name)
{
    if (!w)
        return false;
    const auto wp = RestoreWindowPlacement(ini, name);
    if (!wp)
        return false;
    const QRect r(QPoint(wp->left, wp->top), QSize(wp->right - wp->left, wp->bottom - wp->top));
    if (r.width() <= 0 || r.height() <= 0)
        return false;
    // A placement recorded on a screen that is gone would hide the window.
    bool visible = false;
    for (const QScreen* s : QGuiApplication::screens())
        visible = visible || s->availableGeometry().intersects(r);
    if (!visible)
        return false;
    // The record holds the client rectangle, so it goes back through
    // setGeometry (move() would put the frame there and the window would
    // creep down by its title bar at every start); a fixed-size window keeps its size.
    w->setGeometry(QRect(r.topLeft(), w->minimumSize() == w->maximumSize() ? w->size() : r.size()));
    if (wp->showCmd == 3)
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    return true;
}

}  // namespace marlix::ui
