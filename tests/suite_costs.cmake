# The suites that run longest, in seconds on a quiet machine (roughly). CTest starts the
# costliest tests first; without these a fresh build folder runs the suites in the order they
# are declared, and the application's long runs against qzr-sim would start last.
set("QZR_SUITE_COST_app.AppWalkRun" 40)
set("QZR_SUITE_COST_app.Device/AppRunSimTest" 16)
set("QZR_SUITE_COST_app.AppProgramRun" 8)
set("QZR_SUITE_COST_app.AppCommandLine" 8)
set("QZR_SUITE_COST_core.CoreUiRenderTest" 8)
set("QZR_SUITE_COST_charts.IndicatorsRandom" 6)
set("QZR_SUITE_COST_net.UrlLoaderDeathTest" 4)
set("QZR_SUITE_COST_web.HttpFileListTest" 4)
