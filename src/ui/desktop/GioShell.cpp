#include "desktop/GioShell.h"

#include "platform/Platform.h"

#include <gio/gio.h>

#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace tunedeck::gio {

namespace {

// Owns a GObject reference or a GError for the scope.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T> using Ref = std::unique_ptr<T, Unref>;

struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() {
        if (error != nullptr)
            g_error_free(error);
    }
};

int codeFor(const GError* error) {
    if (error == nullptr)
        return ShellResult::kNoAssociation;
    if (error->domain == G_IO_ERROR) {
        if (error->code == G_IO_ERROR_NOT_FOUND)
            return ShellResult::kFileNotFound;
        if (error->code == G_IO_ERROR_PERMISSION_DENIED)
            return ShellResult::kAccessDenied;
    }
    return ShellResult::kNoAssociation;
}

// The file itself decides the first two codes before any application is looked for.
int checkFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return 0;
    if (errno == EACCES)
        return ShellResult::kAccessDenied;
    return ShellResult::kFileNotFound;
}

Ref<GAppInfo> textApplication() {
    return Ref<GAppInfo>(g_app_info_get_default_for_type("text/plain", FALSE));
}

} // namespace

int launchDefault(const std::string& path) {
    if (const int code = checkFile(path); code != 0)
        return code;
    Ref<GFile> file(g_file_new_for_path(path.c_str()));
    char* uri = g_file_get_uri(file.get());
    ErrorHolder holder;
    const gboolean ok = g_app_info_launch_default_for_uri(uri, nullptr, &holder.error);
    g_free(uri);
    return ok ? ShellResult::kStarted : codeFor(holder.error);
}

std::string textEditorExecutable() {
    const Ref<GAppInfo> app = textApplication();
    if (!app)
        return {};
    const char* executable = g_app_info_get_executable(app.get());
    if (executable == nullptr)
        return {};
    // The path the program will run, as the desktop file may name it bare.
    if (char* found = g_find_program_in_path(executable)) {
        std::string result(found);
        g_free(found);
        return result;
    }
    return executable;
}

int openInTextEditor(const std::string& path) {
    const Ref<GAppInfo> app = textApplication();
    if (!app)
        return ShellResult::kNoAssociation;
    Ref<GFile> file(g_file_new_for_path(path.c_str()));
    GList files{file.get(), nullptr, nullptr};
    ErrorHolder holder;
    const gboolean ok = g_app_info_launch(app.get(), &files, nullptr, &holder.error);
    return ok ? ShellResult::kStarted : codeFor(holder.error);
}

bool moveToTrash(const std::string& path) {
    Ref<GFile> file(g_file_new_for_path(path.c_str()));
    ErrorHolder holder;
    return g_file_trash(file.get(), nullptr, &holder.error) != FALSE;
}

} // namespace tunedeck::gio
