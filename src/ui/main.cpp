#include "lmklst.h"
#include "qtplatform.h"
#include "windowsstylesdialog.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Marlix - file utilities");
    marlix::ui::setActiveStyle(marlix::ui::kDefaultStyleName);
    marlix::ui::QtPlatform platform;
    marlix::setPlatform(&platform);
    marlix::ui::TlmkLstF listing;
    listing.Setup("Marlix", "1.82", "2022", 1);
    listing.Initialize();
    listing.Reallyexit = true;
    listing.show();
    const int rc = QApplication::exec();
    marlix::setPlatform(nullptr);
    return rc;
}
