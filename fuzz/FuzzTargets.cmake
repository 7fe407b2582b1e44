# The fuzz targets: fuzz/fuzz_<name>.cpp, each with its seed corpus in fuzz/corpus/<name>/.
# Built with libFuzzer by fuzz/run.sh (build-fuzz/, clang) and replayed as regression tests by
# tests/fuzz (Fuzz.<name>, the normal compiler).
set(VORNA_FUZZ_TARGETS http_request message multipart encoders doc_path hint config forwarded_for
                       event_reader)

# The test application and renderer modules that fuzz_message dispatches to.
set(VORNA_FUZZ_RENDERERS "vntform:VN_RENDER_FORM" "vntbutton:VN_RENDER_BUTTON"
                         "vntlabel:VN_RENDER_LABEL" "vntedit:VN_RENDER_EDIT")
