#include "desktop/GioShell.h"

#include "platform/Platform.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <vector>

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

// Owns a list of GAppInfo references.
struct AppList {
    GList* list = nullptr;
    ~AppList() { g_list_free_full(list, g_object_unref); }
};

bool runsInTerminal(GAppInfo* app) {
    return G_IS_DESKTOP_APP_INFO(app) && g_desktop_app_info_get_boolean(G_DESKTOP_APP_INFO(app), "Terminal");
}

// Whether the application names the type among its own, not only a type it is a kind of.
bool claims(GAppInfo* app, const char* type) {
    const char* const* types = g_app_info_get_supported_types(app);
    for (; types != nullptr && *types != nullptr; ++types)
        if (g_content_type_equals(*types, type))
            return true;
    return false;
}

// The editor for plain text; a terminal one only when no graphical one is registered, since the program
// may run with no terminal to show it in.
Ref<GAppInfo> textApplication() {
    Ref<GAppInfo> chosen(g_app_info_get_default_for_type("text/plain", FALSE));
    if (!chosen || !runsInTerminal(chosen.get()))
        return chosen;
    AppList all{g_app_info_get_all_for_type("text/plain")};
    for (GList* item = all.list; item != nullptr; item = item->next) {
        auto* app = static_cast<GAppInfo*>(item->data);
        if (!runsInTerminal(app))
            return Ref<GAppInfo>(G_APP_INFO(g_object_ref(app)));
    }
    return chosen;
}

// Starts the application with the file; a failure leaves its code in `code`.
bool launchWith(GAppInfo* app, GFile* file, int& code) {
    GList files{file, nullptr, nullptr};
    ErrorHolder holder;
    if (g_app_info_launch(app, &files, nullptr, &holder.error))
        return true;
    code = codeFor(holder.error);
    return false;
}

// The user's choice of application for a playlist type, unless it is only the text editor that a kind of
// text falls back to: that would open the playlist rather than play it.
Ref<GAppInfo> playlistDefault(const char* type) {
    Ref<GAppInfo> chosen{g_app_info_get_default_for_type(type, FALSE)};
    if (!chosen)
        return chosen;
    const Ref<GAppInfo> text{g_app_info_get_default_for_type("text/plain", FALSE)};
    if (claims(chosen.get(), type) || !text || !g_app_info_equal(chosen.get(), text.get()))
        return chosen;
    return Ref<GAppInfo>();
}

std::string contentType(GFile* file) {
    ErrorHolder holder;
    Ref<GFileInfo> info(g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                          G_FILE_QUERY_INFO_NONE, nullptr, &holder.error));
    const char* type = info ? g_file_info_get_content_type(info.get()) : nullptr;
    return type != nullptr ? type : "audio/x-mpegurl";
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

int launchPlaylist(const std::string& path) {
    if (const int code = checkFile(path); code != 0)
        return code;
    Ref<GFile> file(g_file_new_for_path(path.c_str()));
    const std::string type = contentType(file.get());
    std::vector<Ref<GAppInfo>> players;
    auto offer = [&](GAppInfo* app) {
        for (const Ref<GAppInfo>& known : players)
            if (g_app_info_equal(known.get(), app))
                return;
        players.emplace_back(G_APP_INFO(g_object_ref(app)));
    };
    if (const Ref<GAppInfo> chosen = playlistDefault(type.c_str()))
        offer(chosen.get());
    AppList recommended{g_app_info_get_recommended_for_type("audio/x-mpegurl")};
    for (GList* item = recommended.list; item != nullptr; item = item->next)
        offer(static_cast<GAppInfo*>(item->data));
    if (Ref<GAppInfo> audio{g_app_info_get_default_for_type("audio/mpeg", FALSE)})
        offer(audio.get());
    int code = ShellResult::kNoAssociation;
    for (const Ref<GAppInfo>& player : players)
        if (launchWith(player.get(), file.get(), code))
            return ShellResult::kStarted;
    return code;
}

std::string defaultPlaylistPlayer() {
    // As Play chooses it: a text editor the type falls back to is no player.
    const Ref<GAppInfo> app = playlistDefault("audio/x-mpegurl");
    if (!app)
        return {};
    const char* name = g_app_info_get_display_name(app.get());
    return name != nullptr ? name : std::string();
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
    int code = ShellResult::kNoAssociation;
    return launchWith(app.get(), file.get(), code) ? ShellResult::kStarted : code;
}

bool moveToTrash(const std::string& path) {
    Ref<GFile> file(g_file_new_for_path(path.c_str()));
    ErrorHolder holder;
    return g_file_trash(file.get(), nullptr, &holder.error) != FALSE;
}

} // namespace tunedeck::gio
