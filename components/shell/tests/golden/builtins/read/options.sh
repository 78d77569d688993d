#@ fixture: scripts
read -r -rr v <<EOF
z
EOF
echo $v
