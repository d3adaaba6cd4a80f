#include "platform/win32_folder_chooser.h"

#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include <string>

#include "platform/wide_text_win32.h"

namespace platform {

namespace {

// COM for the dialog on this thread, apartment-threaded as the shell's dialogs want it;
// undone only when this call did it (S_OK or S_FALSE), never a caller's own set-up.
class ComApartment {
 public:
  ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT result_;
};

// One reference to a COM object, released when it goes.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (object_ != nullptr) object_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T* operator->() const { return object_; }
  T* Get() const { return object_; }
  T** Out() { return &object_; }

 private:
  T* object_ = nullptr;
};

// `path` whole and without "." or ".." steps: the dialog may hand back a typed "." as it
// stands ("C:\\Sim\\."). Empty when the system cannot make it whole.
std::wstring WholePath(const wchar_t* path) {
  const DWORD size = ::GetFullPathNameW(path, 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path, size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  return full;
}

// `item`'s file-system path, made whole; empty when it has none.
std::wstring FileSystemPath(IShellItem* item) {
  PWSTR path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) return {};
  std::wstring whole = WholePath(path);
  ::CoTaskMemFree(path);
  return whole;
}

// `start` as the shell parses a folder: whole, with the system's separators; empty when it
// names no existing folder, so that the dialog then opens where the system chooses.
std::wstring ExistingFolder(std::string_view start) {
  if (start.empty()) return {};
  const std::wstring full = WholePath(WideFromUtf8(start).c_str());
  if (full.empty()) return {};
  const DWORD attributes = ::GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return {};
  return full;
}

// Select with the name field empty takes the folder the dialog shows, as the system's own
// dialog does on Windows; Wine's would wait for a name. The dialog's window procedure is
// wrapped once the dialog first shows a folder, to see the Select command before it.
class SelectTakesShownFolder final : public IFileDialogEvents {
 public:
  explicit SelectTakesShownFolder(IFileDialog* dialog) : dialog_(dialog) {}

  /// The folder shown when Select was pressed with no name; empty when it was not.
  const std::wstring& Taken() const { return taken_; }

  HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog*) override {
    if (window_ == nullptr) Wrap();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override {
    return E_NOTIMPL;
  }

  // Lives on Choose's stack and outlasts the dialog's hold on it (Unadvise): counting
  // references would free nothing.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IFileDialogEvents)) {
      *object = static_cast<IFileDialogEvents*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

 private:
  static constexpr const wchar_t* kProperty = L"theater.SelectTakesShownFolder";

  void Wrap() {
    ComRef<IOleWindow> ole;
    if (FAILED(dialog_->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(ole.Out())))) return;
    HWND window = nullptr;
    if (FAILED(ole->GetWindow(&window)) || window == nullptr) return;
    if (!::SetPropW(window, kProperty, this)) return;
    window_ = window;
    previous_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SelectTakesShownFolder::Procedure)));
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<SelectTakesShownFolder*>(::GetPropW(window, kProperty));
    const WNDPROC previous = self->previous_;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED && self->TakeShownFolder())
      return 0;
    if (message == WM_NCDESTROY) {
      ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      ::RemovePropW(window, kProperty);
      self->window_ = nullptr;
    }
    return ::CallWindowProcW(previous, window, message, wParam, lParam);
  }

  // With no name typed: the folder shown, and the dialog closed as by a choice.
  bool TakeShownFolder() {
    PWSTR name = nullptr;
    const bool named = SUCCEEDED(dialog_->GetFileName(&name)) && name != nullptr && name[0] != L'\0';
    ::CoTaskMemFree(name);
    if (named) return false;
    ComRef<IShellItem> shown;
    if (FAILED(dialog_->GetFolder(shown.Out()))) return false;
    taken_ = FileSystemPath(shown.Get());
    if (taken_.empty()) return false;
    dialog_->Close(S_OK);
    return true;
  }

  IFileDialog* dialog_;
  HWND window_ = nullptr;
  WNDPROC previous_ = nullptr;
  std::wstring taken_;
};

}  // namespace

std::optional<std::string> Win32FolderChooser::Choose(std::string_view title, std::string_view start) {
  ComApartment com;
  ComRef<IFileOpenDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(dialog.Out()))))
    return std::nullopt;

  FILEOPENDIALOGOPTIONS options = 0;
  if (FAILED(dialog->GetOptions(&options))) return std::nullopt;
  // The folder comes back as a path, never a shell-only place; the current directory is
  // left as it was, since nothing reads the choice from there.
  options |= FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
  if (FAILED(dialog->SetOptions(options))) return std::nullopt;
  const std::wstring wideTitle = WideFromUtf8(title);
  dialog->SetTitle(wideTitle.c_str());
  const std::wstring okLabel = WideFromUtf8(kFolderChooserOk);
  dialog->SetOkButtonLabel(okLabel.c_str());

  if (const std::wstring folder = ExistingFolder(start); !folder.empty()) {
    ComRef<IShellItem> startItem;
    if (SUCCEEDED(::SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem,
                                                reinterpret_cast<void**>(startItem.Out()))))
      dialog->SetFolder(startItem.Get());
  }

  SelectTakesShownFolder events(dialog.Get());
  DWORD cookie = 0;
  const bool advised = SUCCEEDED(dialog->Advise(&events, &cookie));
  // Cancel, Escape and the close box all answer HRESULT_FROM_WIN32(ERROR_CANCELLED).
  const HRESULT shown = dialog->Show(owner_);
  if (advised) dialog->Unadvise(cookie);
  if (FAILED(shown)) return std::nullopt;
  std::wstring folder = events.Taken();
  if (folder.empty()) {
    ComRef<IShellItem> chosen;
    if (FAILED(dialog->GetResult(chosen.Out()))) return std::nullopt;
    folder = FileSystemPath(chosen.Get());
  }
  if (folder.empty()) return std::nullopt;
  return Utf8FromWide(folder);
}

}  // namespace platform
