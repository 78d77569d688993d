#@ fixture: scripts
read x <<EOF
last
EOF
echo $x
