# The suites that run longest, in seconds on a quiet machine (roughly). CTest starts the
# costliest tests first; without these a fresh build folder runs the suites in the order they
# are declared, and the application's long runs against qzr-sim would start last, leaving one
# slot to finish them while the other is idle. (web.Chromium and the layout audit set their
# costs where they are declared, in tests/CMakeLists.txt.)
set("QZR_SUITE_COST_app.Phone/FormSendReachTest" 12)
set("QZR_SUITE_COST_app.Tablet/FormSendReachTest" 22)
set("QZR_SUITE_COST_app.Devices/TradingEntriesSimTest" 8)
set("QZR_SUITE_COST_app.Tablet/FormKeyboardSimTest" 7)
set("QZR_SUITE_COST_app.Phone/FormKeyboardSimTest" 3)
set("QZR_SUITE_COST_app.AppWalkRun" 20)
set("QZR_SUITE_COST_app.FreshStart" 28)
set("QZR_SUITE_COST_app.Device/AppRunSimTest" 16)
set("QZR_SUITE_COST_app.AppProgramRun" 8)
set("QZR_SUITE_COST_app.AppCommandLine" 8)
set("QZR_SUITE_COST_layout_audit.AuditPathsTest" 8)
set("QZR_SUITE_COST_core.CoreUiRenderTest" 8)
set("QZR_SUITE_COST_charts.IndicatorsRandom" 6)
set("QZR_SUITE_COST_net.UrlLoaderDeathTest" 4)
set("QZR_SUITE_COST_web.HttpFileListTest" 4)
# The suites that drive the real web engine (a WebKitGTK process of their own) and the web
# server suites: started early, so a fresh build folder does not end on one of them.
set("QZR_SUITE_COST_web.InfoRenderTest" 10)
set("QZR_SUITE_COST_ui.WebKitEngineTest" 8)
set("QZR_SUITE_COST_ui.WebPageWatchTest" 60)
set("QZR_SUITE_COST_web.WebEnginePagesTest" 8)
set("QZR_SUITE_COST_app.Device/PageDialogsSimTest" 8)
set("QZR_SUITE_COST_web.HttpServerTest" 4)
set("QZR_SUITE_COST_fund.Devices/FundSearchSimTest" 3)
set("QZR_SUITE_COST_fund.FundRiskWebTest" 3)
# The next longest, a few seconds each: before the many short suites, so the run ends on
# short ones.
set("QZR_SUITE_COST_fund.FundMoneySimTest" 4)
set("QZR_SUITE_COST_app.WindowFrameTest" 3)
set("QZR_SUITE_COST_margin.MarginTest" 2)
set("QZR_SUITE_COST_trade.MoneyFormsSimTest" 2)
set("QZR_SUITE_COST_margin.MarginMoneySimTest" 2)
set("QZR_SUITE_COST_app.Session/StoredSecretsSimTest" 2)
set("QZR_SUITE_COST_fund.Devices/SplitCashSimTest" 2)
set("QZR_SUITE_COST_controls.FormRenderTest" 2)

# A suite's time limit (300 s unless set here) ends a suite that hangs; it is not a speed
# check. The suites that drive the real web engine, case after case, take up to five times
# as long on two cores loaded four times over as on quiet ones: ui.WebKitEngineTest 277-300 s
# (54-90 s in a quiet two-core run), the SIGTERM test, the page watch and the pages' routes
# 140-185 s.
set("QZR_SUITE_TIMEOUT_ui.WebKitEngineTest" 900)
set("QZR_SUITE_TIMEOUT_ui.WebEngineProcessTest" 900)
set("QZR_SUITE_TIMEOUT_ui.WebPageWatchTest" 900)
set("QZR_SUITE_TIMEOUT_web.WebEnginePagesTest" 900)
set("QZR_SUITE_TIMEOUT_app.Device/PageDialogsSimTest" 900)

# The suites that mostly wait (on a browser, on processes being started and ended) rather than
# keep a core busy. scripts/test.sh gives CTest two "cpus" slots per job for every other test
# and a "waits" slot per job for these, so on two cores they run beside the four suites that
# compute instead of holding a computing suite's slot while they idle. (A plain "ctest -j N" has
# no resource file and runs everything in N slots.) Measured as the CPU seconds of every process of
# the suite against its wall seconds: the browser suite about 9 of 66, the engine's SIGTERM
# test about 41 of 74, the engine's life test 9 of 14, the fresh-start runs (clients started
# against no server, whose links wait out their retries) 1.5 of 28, the tests' own wait bounds (waits
# that sleep through their quiet patience) 0.3 of 18; the other real-engine suites and the
# layout audit compute (WebKit draws in software): about as many CPU seconds as seconds.
set(QZR_WAITING_TESTS web.Chromium ui.WebEngineProcessTest ui.WebEngineLifeTest app.FreshStart sys.TestWaitBoundsTest)
