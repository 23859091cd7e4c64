// Windows, classes and the message queue of the Linux layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/headless.h"

namespace {

// Log of what the window procedure saw, in order. The tests compare it as a whole, so a missing,
// extra or misplaced message fails them.
std::vector<std::string> events;
bool destroyInCreate;

// The return values matter to the callers: 0 from WM_CREATE lets creation go on, and 42 from
// WM_USER is what SendMessageA must hand back.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        auto *create = reinterpret_cast<CREATESTRUCTA *>(lParam);
        // The creation parameter must be a real string here, because building a std::string from a
        // null pointer is undefined.
        events.push_back(std::string("create ") + static_cast<const char *>(create->lpCreateParams));
        if (destroyInCreate)
            DestroyWindow(window);
        return 0;
    }
    case WM_DESTROY:
        events.push_back("destroy");
        // The code 7 differs from the 5 that a test posts itself, so the loop's final wParam tells
        // which quit arrived.
        PostQuitMessage(7);
        return 0;
    case WM_USER:
        events.push_back("user " + std::to_string(wParam));
        return 42;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This has to come before the registration: a class name can be registered only once, and
        // SetUp runs again for each test in the same process.
        HeadlessReset();
        events.clear();
        destroyInCreate = false;
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.lpszClassName = "Recorder";
        ASSERT_NE(RegisterClassA(&windowClass), 0);
    }
    HWND Create(const char *param)
    {
        // The class was registered as "Recorder"; the lower-case spelling checks that the lookup
        // ignores case.
        return CreateWindowExA(0, "recorder", "title", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                               const_cast<char *>(param));
    }
};

TEST_F(WindowsTest, CreateSendsParameterAndDestroyInsideCreateGivesNull)
{
    HWND window = Create("a");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindow(window));
    destroyInCreate = true;
    // The procedure destroys the window while WM_CREATE is still running, so there is no valid
    // handle left to return.
    EXPECT_EQ(Create("b"), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"create a", "create b", "destroy"}));
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(WindowsTest, RegisteringTwiceOrAnUnknownClassFails)
{
    WNDCLASSA again = {};
    again.lpfnWndProc = RecordingProc;
    again.lpszClassName = "RECORDER";
    EXPECT_EQ(RegisterClassA(&again), 0);
    EXPECT_EQ(CreateWindowExA(0, "Nowhere", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowsTest, TextUserDataAndEnabledState)
{
    HWND window = Create("a");
    char text[8];
    EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 5);
    EXPECT_STREQ(text, "title");
    EXPECT_TRUE(SetWindowTextA(window, "a longer title"));
    // Eight bytes hold seven characters and the terminating null, and the result counts only the
    // characters.
    EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 7); // cut to the buffer
    EXPECT_STREQ(text, "a longe");
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 1234);
    EXPECT_TRUE(IsWindowEnabled(window));
    // The result tells whether the window was disabled before the call: false for the first call,
    // true for the one that enables it again.
    EXPECT_FALSE(EnableWindow(window, FALSE));
    EXPECT_FALSE(IsWindowEnabled(window));
    EXPECT_TRUE(EnableWindow(window, TRUE));
    EXPECT_EQ(GetParent(window), nullptr);
}

TEST_F(WindowsTest, PostedMessagesArriveInOrderThenQuitEndsTheLoop)
{
    HWND window = Create("a");
    // A sent message runs the procedure before the call returns, which puts "user 1" ahead of the
    // posted ones.
    EXPECT_EQ(SendMessageA(window, WM_USER, 1, 0), 42);
    PostMessageA(window, WM_USER, 2, 0);
    PostMessageA(window, WM_USER, 3, 0);
    PostQuitMessage(5); // the quit message comes after what was posted
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_EQ(events, (std::vector<std::string>{"create a", "user 1", "user 2", "user 3"}));
}

TEST_F(WindowsTest, DestroyedWindowLosesItsQueuedMessages)
{
    HWND window = Create("a");
    PostMessageA(window, WM_USER, 9, 0);
    DestroyWindow(window); // posts quit 7
    MSG msg;
    // The quit message belongs to the thread and not to the window, so it outlives the destruction
    // and ends this loop, while "user 9" must not appear.
    while (GetMessageA(&msg, nullptr, 0, 0))
        DispatchMessageA(&msg);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(events, (std::vector<std::string>{"create a", "destroy"}));
}

TEST_F(WindowsTest, GdiObjectsKeepWhatTheyWereMadeWith)
{
    HFONT font = CreateFontA(-12, 0, 0, 0, 800, 1, 0, 0, 0, 0, 0, DRAFT_QUALITY, FIXED_PITCH, "Courier");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetSysColor(COLOR_MENU), 0xC0C0C0u);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));
    // A system colour index plus one may stand in for a brush handle, but it is no object that can
    // be deleted.
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(COLOR_WINDOW + 1))));
    EXPECT_TRUE(DeleteObject(font));
}

} // namespace
