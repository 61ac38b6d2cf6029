// Pictures of the main window: the no-device state, the home page with a
// mouse, every device page and the settings page, saved as PNG files in the
// build folder for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "MainWindowFixture.h"

namespace korvanel::test {
namespace {

using namespace DUI;

class MainWindowScreens : public MainWindowTest {
protected:
    QImage Grab(const std::string& name) {
        uitest::Pump();
        QWidget* w = win_->GetWidget();
        EXPECT_NE(w, nullptr);
        QImage image = w->grab().toImage();
        QDir().mkpath(KORVANEL_MAINUI_OUT);
        EXPECT_TRUE(image.save(QDir(KORVANEL_MAINUI_OUT).filePath(QString::fromStdString(name) + ".png")));
        return image;
    }
    // Pixels that differ between two pictures of one size.
    static int Difference(const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); y += 4)
            for (int x = 0; x < a.width(); x += 4)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
};

TEST_F(MainWindowScreens, EveryStateAndPage) {
    Open();
    Discover();
    const QImage none = Grab("no-device");
    EXPECT_EQ(none.size(), QSize(1300, 788));

    ASSERT_TRUE(bus_.Plug(1, sim::Connection::Receiver));
    Discover();
    const char* pages[] = {"home", "keys", "performance", "macros", "lighting", "information"};
    std::vector<QImage> shots;
    for (int i = 0; i < 6; ++i) {
        win_->OnMessage(48, NOTIFY_CLICK, i, 0);
        shots.push_back(Grab(pages[i]));
        if (i == 0) {
            // From home the way back to the pages is the device list.
            Frame().DeviceList()->SetSelectIndex(0);
            win_->OnMessage(57, NOTIFY_CLICK, 0, 0);
        }
    }
    win_->OnMessage(40, NOTIFY_CLICK, 0, 0);
    const QImage settings = Grab("settings");

    // Each page looks different from the others and from no device.
    for (size_t i = 1; i < shots.size(); ++i)
        EXPECT_GT(Difference(shots[i], shots[i - 1]), 200) << pages[i];
    EXPECT_GT(Difference(settings, shots.back()), 200);
    EXPECT_GT(Difference(shots[0], none), 50);

    // The same window maximised to a large screen.
    win_->OnMessage(273, NOTIFY_CLICK, 0, 0);
    win_->MoveWindow(0, 0, 1920, 1080);
    win_->OnMessage(48, NOTIFY_CLICK, 2, 0);
    EXPECT_EQ(Grab("performance-1920").size(), QSize(1920, 1080));
}

} // namespace
} // namespace korvanel::test
