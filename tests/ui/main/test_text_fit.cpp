// Every text of the main window fits its control in every language: each
// page (with the key page's two panels and the settings page) is laid out at
// the smallest window and maximised, in each language of data/language,
// and every shown control is drawn. A title that had to be cut, where the
// control does not allow it, is a fault of the layout. The English,
// Russian, Arabic and Chinese pictures are kept in <build>/screens/.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <sstream>

#include "MainWindowFixture.h"
#include "ui/skin/Manager.h"

namespace korvanel::test {
namespace {

using namespace DUI;

struct Place {
    const char* name;
    int tab;  // item of the tab strip, -1 for none
    int open; // control clicked after the tab (0 none)
};

constexpr Place kPlaces[] = {
    {"home", 0, 0},        {"keys", 1, 0},        {"key-combination", 1, 85},
    {"key-repeat", 1, 87}, {"performance", 2, 0}, {"macros", 3, 0},
    {"lighting", 4, 0},    {"information", 5, 0}, {"settings", -1, 40},
};

struct Size {
    const char* name;
    int width, height;
};

constexpr Size kSizes[] = {{"min", 1000, 606}, {"max", 1920, 1080}};

class TextFitTest : public MainWindowTest {
protected:
    // Draws every shown control and names the ones whose title was cut.
    std::vector<std::string> CutTitles(const std::string& where) {
        std::vector<std::string> cut;
        for (MControl* c : win_->GetControls()) {
            QWidget* w = c->GetWidget();
            if (!w || !c->IsShown() || c->GetRect().IsEmpty())
                continue;
            QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            w->render(&image);
            if (c->GetTextFit() == MControl::TextFit::Elided && !c->IsElideAllowed()) {
                std::ostringstream line;
                line << where << ": " << c->GetClassName() << " " << c->GetID() << " " << c->GetRect().Width()
                     << "x" << c->GetRect().Height() << " \"" << c->GetTitle() << "\"";
                cut.push_back(line.str());
            }
        }
        return cut;
    }
    void Show(const Place& place) {
        if (Shown(273))
            win_->OnMessage(273, NOTIFY_CLICK, 0, 0); // back from the settings page
        if (place.tab >= 0) {
            win_->OnMessage(48, NOTIFY_CLICK, place.tab, 0);
            if (place.tab == 0) {
                // The pages come back through the device list.
            }
        }
        if (place.open)
            win_->OnMessage(place.open, NOTIFY_CLICK, 0, 0);
        uitest::Pump();
    }
    void Save(const std::string& name) {
        QDir().mkpath(KORVANEL_SCREENS_OUT);
        win_->GetWidget()->grab().save(
            QDir(KORVANEL_SCREENS_OUT).filePath(QString::fromStdString(name) + ".png"));
    }
};

TEST_F(TextFitTest, EveryTextFitsItsControlInEveryLanguageAtEverySize) {
    std::vector<int> all;
    for (const auto& choice : LanguageTable())
        all.push_back(choice.lcid);
    SetOfferedLanguages(all);
    Open();
    ASSERT_TRUE(bus_.Plug(1, sim::Connection::Receiver));
    Discover();
    // From home to the pages through the device list.
    Frame().DeviceList()->SetSelectIndex(0);
    win_->OnMessage(57, NOTIFY_CLICK, 0, 0);
    uitest::Pump();

    const std::vector<int> pictured = {1033, 1049, 1025, 2052};
    std::vector<std::string> cut;
    for (int lcid : all) {
        win_->ChangeLanguageTo(lcid);
        uitest::Pump();
        for (const Size& size : kSizes) {
            win_->MoveWindow(0, 0, size.width, size.height);
            uitest::Pump();
            for (const Place& place : kPlaces) {
                Show(place);
                const std::string where = std::to_string(lcid) + " " + size.name + " " + place.name;
                for (auto& line : CutTitles(where))
                    cut.push_back(std::move(line));
                if (std::find(pictured.begin(), pictured.end(), lcid) != pictured.end())
                    Save("fit-" + std::to_string(lcid) + "-" + size.name + "-" + place.name);
                if (place.tab == 0) {
                    Frame().DeviceList()->SetSelectIndex(0);
                    win_->OnMessage(57, NOTIFY_CLICK, 0, 0);
                }
                if (place.open == 85 || place.open == 87)
                    win_->OnMessage(91, NOTIFY_CLICK, 0, 0); // the panel closes again
            }
        }
    }
    std::ostringstream all_cut;
    for (const auto& line : cut)
        all_cut << line << "\n";
    EXPECT_TRUE(cut.empty()) << cut.size() << " titles cut:\n" << all_cut.str();
    win_->ChangeLanguageTo(1033);
    SetOfferedLanguages({1033, 2052, 1031});
}

TEST_F(TextFitTest, ARightToLeftLanguageMirrorsTheWindow) {
    SetOfferedLanguages({1033, 1025});
    Open();
    const MRect close = Ctl(38)->GetRect();
    const QRect ltr = Ctl(38)->GetWidget()->geometry();
    EXPECT_EQ(ltr.left(), close.left);
    win_->ChangeLanguageTo(1025);
    uitest::Pump();
    EXPECT_TRUE(Manager::IsRightToLeft());
    // The close button goes to the left edge, the design rectangle stays.
    const int width = win_->GetClientRect().Width();
    EXPECT_EQ(Ctl(38)->GetRect(), close);
    EXPECT_EQ(Ctl(38)->GetWidget()->geometry().left(), width - close.right);
    // Resized, the mirror follows the new width.
    win_->MoveWindow(0, 0, 1000, 606);
    uitest::Pump();
    const MRect small = Ctl(38)->GetRect();
    EXPECT_EQ(Ctl(38)->GetWidget()->geometry().left(), 1000 - small.right);
    win_->ChangeLanguageTo(1033);
    uitest::Pump();
    EXPECT_FALSE(Manager::IsRightToLeft());
    EXPECT_EQ(Ctl(38)->GetWidget()->geometry().left(), small.left);
    SetOfferedLanguages({1033, 2052, 1031});
}

} // namespace
} // namespace korvanel::test
