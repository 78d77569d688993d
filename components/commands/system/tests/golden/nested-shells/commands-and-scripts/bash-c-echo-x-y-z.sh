#@ fixture: scripts
bash -c 'echo $#' x y z
