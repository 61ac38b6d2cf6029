// Shared pieces of the user-interface tests: one QApplication on the
// offscreen platform, and a dialog that records what the library calls.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "ui/skin/Controls.h"

namespace uitest {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "korvanel-ui-tests";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: tearing the application down at exit, after test
    // devices and windows of static lifetime, crashes inside Qt.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Processes events until `done` holds or `ms` real milliseconds pass.
inline bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void Pump() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

struct Note {
    int id;
    int code;
    DUI::WPARAM param;
    bool operator==(const Note&) const = default;
};

class RecordingDlg : public DUI::MDialog {
public:
    std::function<void(RecordingDlg&, const DUI::MRect&)> build;
    std::vector<std::string> calls;
    std::vector<Note> notes;
    std::vector<std::tuple<DUI::UINT, DUI::WPARAM, DUI::LPARAM>> messages;
    std::vector<DUI::UINT> timers;
    std::vector<DUI::MRect> sizes;

    void InitUI(const DUI::MRect& client) override {
        calls.push_back("InitUI");
        if (build)
            build(*this, client);
    }
    int OnInitDialog() override {
        calls.push_back("OnInitDialog");
        return 1;
    }
    void UISize(const DUI::MRect& client) override {
        calls.push_back("UISize");
        sizes.push_back(client);
    }
    bool recordHover = false;
    DUI::LRESULT OnMessage(int id, int code, DUI::WPARAM param, DUI::LPARAM) override {
        // Buttons report the pointer entering them; most tests look past it.
        if (code == DUI::NOTIFY_HOVER && !recordHover)
            return 0;
        notes.push_back({id, code, param});
        return 1;
    }
    DUI::LRESULT OnWindowMessage(DUI::UINT msg, DUI::WPARAM w, DUI::LPARAM l) override {
        if (msg >= DUI::WM_USER)
            messages.emplace_back(msg, w, l);
        return msg == 1800 ? DUI::LRESULT(w * 2) : DUI::MDialog::OnWindowMessage(msg, w, l);
    }
    void OnTimer(DUI::UINT id) override { timers.push_back(id); }

    bool Open(int width = 640, int height = 480, bool show = true) {
        bool ok = Create(nullptr, "RecordingDlg", DUI::WS_POPUP, 0, DUI::MRect{0, 0, width, height});
        if (ok && show)
            ShowWindow(DUI::SW_SHOW);
        return ok;
    }
};

} // namespace uitest
