// A page with one specimen of every control class, filled with sample
// data, and renderings of the secondary dialogs: for looking at the theme
// and the flat fallback drawing, by eye or from a test.
#pragma once

#include <QImage>

#include <string>
#include <utility>
#include <vector>

#include "ui/skin/Controls.h"

namespace korvanel::gallery {

class GalleryDlg : public DUI::MDialog {
public:
    static constexpr int kWidth = 1300;
    static constexpr int kHeight = 1360;
    // Button ids that open the dialogs in the interactive gallery.
    static constexpr int kOpenIndicator = 900, kOpenSaving = 901, kOpenMessage = 902, kOpenConfirm = 903,
                         kOpenAbout = 904, kClose = 905, kOpenPalette = 906;

    void InitUI(const DUI::MRect& client) override;
    DUI::LRESULT OnMessage(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;
    std::vector<std::string> ShownClasses() const;

private:
    std::vector<std::string> m_classes;
};

// Every picture of the gallery: "controls" (the page) and one per dialog
// ("dpi_indicator", "saving_notice", "message_box_0", "message_box_4",
// "about"). GUI thread; needs a QApplication.
std::vector<std::pair<std::string, QImage>> RenderAll();

} // namespace korvanel::gallery
