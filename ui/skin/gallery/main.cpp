// korvanel-gallery: shows every control class and opens the secondary
// dialogs, for looking at the theme. "--png DIR" writes the pictures into
// DIR instead.
#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

#include "ui/skin/gallery/Gallery.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--png") == 0) {
        QDir().mkpath(argv[2]);
        int failed = 0;
        for (const auto& [name, image] : korvanel::gallery::RenderAll()) {
            QString file = QDir(argv[2]).filePath(QString::fromStdString(name) + ".png");
            if (image.isNull() || !image.save(file)) {
                std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
                ++failed;
            } else {
                std::printf("%s\n", file.toLocal8Bit().constData());
            }
        }
        return failed ? 1 : 0;
    }
    korvanel::gallery::GalleryDlg gallery;
    if (!gallery.Create(
            nullptr, "Gallery", DUI::WS_POPUP, 0,
            DUI::MRect{0, 0, korvanel::gallery::GalleryDlg::kWidth, korvanel::gallery::GalleryDlg::kHeight}))
        return 1;
    gallery.CenterWindow();
    gallery.ShowModal(true);
    return 0;
}
