#@ fixture: home
#@ now: 1m30s
mkdir -p d/e; touch d/e/x; trash d/e/x; rm -r d; trash-restore x; ls d/e
