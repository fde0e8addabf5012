// Paths of the web-file cache (NSString(qzrHttpPrivate)): the folder the loopback server
// serves from, <home>/Library/Documents/HttpServer/qzrSite, the check-value list of the
// cached web files, and the existence test the cache and the first-start copy use.
#pragma once
#include <string>
#include <string_view>

// The tab status file below the cache folder: a dictionary "tab<N>" -> status, written by
// the message hub (message 1901) and by web pages, read by the tab-bar profile.
inline constexpr std::string_view kQzrTabbarStatusFile = "qzrTabbarStatusFile";

// The path of a file or folder of the web-file cache: the cache folder and the text joined
// by "/" (none added when the text begins with one). An empty text gives the folder itself.
std::string qzrHttpfilepath(std::string_view text);

// The path of a private file pages keep through the loopback server (/reqsavefile,
// /reqreadfile), in a folder of their own beside the cache, <home>/Library/Documents/
// HttpServer/qzrPrivate, so that no name a page gives reaches a file of the client: the
// folder and the name joined by "/" (none added when the name begins with one). An empty
// name gives the folder itself.
std::string qzrHttpPrivateFilepath(std::string_view name);

// <home>/Library/Documents/HttpServer/Config/qzrhttpfile.plist: the check value of every
// cached web file, keyed by its path below the cache folder.
std::string qzrhttpcrcPath();

// True when a file or a folder exists at the path.
bool FileExists(std::string_view path);
