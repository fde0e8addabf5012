function qzrServiceReady() {
  var s = document.getElementById("status");
  if (s) s.textContent = "ready";
}
