// The side panel page: the application runs getMessage() whenever push messages may have
// arrived; the page asks the loopback server for the badge number (the unread push messages) and shows it.
function getMessage() {
  var req = new XMLHttpRequest();
  req.open("GET", "/reqlocal?qzrbadgenumber=1", true);
  req.onreadystatechange = function () {
    if (req.readyState !== 4 || req.status !== 200) return;
    var box = document.getElementById("msg");
    if (!box) return;
    try {
      var n = JSON.parse(req.responseText).qzrbadgenumber;
      box.textContent = n && n !== "0" ? "未读消息 " + n + " 条" : "";
    } catch (e) {
      box.textContent = "";
    }
  };
  req.send(null);
  return "ok";
}
