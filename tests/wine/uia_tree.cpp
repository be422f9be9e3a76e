// What UI Automation shows of a window: a small client that finds the
// top-level window whose title is given and prints the element tree UI
// Automation gives for it, one element a line, indented by depth:
//   <control type id> <localized control type> "<name>"
//   uia_tree <window title> [seconds to wait for it]
// It goes through UIAutomationCore.dll's own node functions (UiaNodeFromHandle,
// UiaNavigate, UiaGetPropertyValue), which Windows and Wine both export;
// Wine 8 has no IUIAutomation object (its DllGetClassObject is a stub).
// Exit status: 0 tree printed, 1 no such window, 2 UI Automation refused
// (the failing call and its HRESULT are printed).
#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <string>

namespace
{

// UIAutomationCore.dll's node functions and their types, as far as this tool
// uses them: Debian's mingw-w64 headers do not declare them.
using Node = void *;
struct Condition {
    int type; // 0: true
};
struct CacheRequest {
    Condition *view;
    int scope; // 1: the element itself
    int *properties;
    int propertyCount;
    int *patterns;
    int patternCount;
    int mode; // 1: full
};
constexpr int ControlTypeProperty = 30003;
constexpr int LocalizedControlTypeProperty = 30004;
constexpr int NameProperty = 30005;
constexpr int FirstChild = 3, NextSibling = 1;

using NodeFromHandle = HRESULT(WINAPI *)(HWND, Node *);
using GetPropertyValue = HRESULT(WINAPI *)(Node, int, VARIANT *);
using Navigate = HRESULT(WINAPI *)(Node, int, Condition *, CacheRequest *, SAFEARRAY **, BSTR *);
using NodeFromVariant = HRESULT(WINAPI *)(VARIANT *, Node *);
using NodeRelease = BOOL(WINAPI *)(Node);

struct Core {
    NodeFromHandle nodeFromHandle = nullptr;
    GetPropertyValue getPropertyValue = nullptr;
    Navigate navigate = nullptr;
    NodeFromVariant nodeFromVariant = nullptr;
    NodeRelease nodeRelease = nullptr;
};
Core g_core;

template <typename F> bool find(HMODULE dll, const char *name, F &into)
{
    into = reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(dll, name)));
    if (!into)
        std::printf("UI Automation refused: UIAutomationCore.dll has no %s\n", name);
    return into != nullptr;
}

std::string utf8(BSTR text)
{
    const int length = text ? int(SysStringLen(text)) : 0;
    if (!length)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::string text(Node node, int property)
{
    VARIANT value;
    VariantInit(&value);
    std::string out = "?";
    if (SUCCEEDED(g_core.getPropertyValue(node, property, &value)) && value.vt == VT_BSTR)
        out = utf8(value.bstrVal);
    VariantClear(&value);
    return out;
}

int number(Node node, int property)
{
    VARIANT value;
    VariantInit(&value);
    int out = -1;
    if (SUCCEEDED(g_core.getPropertyValue(node, property, &value)) && value.vt == VT_I4)
        out = value.lVal;
    VariantClear(&value);
    return out;
}

// The element `direction` leads to from `node`, or null.
Node step(Node node, int direction)
{
    Condition all{0};
    CacheRequest request{&all, 1, nullptr, 0, nullptr, 0, 1};
    SAFEARRAY *data = nullptr;
    BSTR structure = nullptr;
    Node next = nullptr;
    if (SUCCEEDED(g_core.navigate(node, direction, &all, &request, &data, &structure)) && data) {
        VARIANT *cells = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(data, reinterpret_cast<void **>(&cells)))) {
            g_core.nodeFromVariant(&cells[0], &next);
            SafeArrayUnaccessData(data);
        }
    }
    if (data)
        SafeArrayDestroy(data);
    SysFreeString(structure);
    return next;
}

int g_elements = 0;

void walk(Node node, int depth)
{
    ++g_elements;
    std::printf("%*s%d %s \"%s\"\n", depth * 2, "", number(node, ControlTypeProperty),
                text(node, LocalizedControlTypeProperty).c_str(), text(node, NameProperty).c_str());
    std::fflush(stdout);
    if (depth > 30)
        return;
    for (Node child = step(node, FirstChild); child;) {
        walk(child, depth + 1);
        Node next = step(child, NextSibling);
        g_core.nodeRelease(child);
        child = next;
    }
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc < 2) {
        std::fputs("usage: uia_tree <window title> [seconds]\n", stderr);
        return 2;
    }
    const int seconds = argc > 2 ? _wtoi(argv[2]) : 30;
    HWND window = nullptr;
    for (int i = 0; i < seconds * 10 && !window; ++i) {
        window = FindWindowW(nullptr, argv[1]);
        if (!window)
            Sleep(100);
    }
    if (!window) {
        std::printf("no window titled \"%ls\"\n", argv[1]);
        return 1;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HMODULE dll = LoadLibraryW(L"uiautomationcore.dll");
    if (!dll || !find(dll, "UiaNodeFromHandle", g_core.nodeFromHandle) ||
        !find(dll, "UiaGetPropertyValue", g_core.getPropertyValue) ||
        !find(dll, "UiaNavigate", g_core.navigate) ||
        !find(dll, "UiaHUiaNodeFromVariant", g_core.nodeFromVariant) ||
        !find(dll, "UiaNodeRelease", g_core.nodeRelease))
        return 2;
    Node root = nullptr;
    const HRESULT result = g_core.nodeFromHandle(window, &root);
    if (FAILED(result) || !root) {
        std::printf("UI Automation refused: UiaNodeFromHandle, HRESULT 0x%08lx\n",
                    static_cast<unsigned long>(result));
        return 2;
    }
    walk(root, 0);
    g_core.nodeRelease(root);
    std::printf("%d elements\n", g_elements);
    CoUninitialize();
    return 0;
}
