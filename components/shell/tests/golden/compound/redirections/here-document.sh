#@ fixture: files
read x <<EOF
body
EOF
echo $x
