echo 'a,b:c' | awk -F: -vFS=, '{ print $2 }'
